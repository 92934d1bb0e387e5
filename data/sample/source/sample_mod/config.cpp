// The addon of the sample mod "samplemod".
class CfgPatches
{
	class SampleMod
	{
		units[] = {};
		requiredAddons[] = {"Outpost"};
	};
};
