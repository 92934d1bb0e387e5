// The addon of the sample mod @sample.
class CfgPatches
{
	class SampleMod
	{
		units[] = {};
		requiredAddons[] = {"Outpost"};
	};
};
