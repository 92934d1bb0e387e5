// The addon of the sample mod "samplemod".
class CfgPatches
{
	class SampleMod
	{
		units[] = {};
		requiredAddons[] = {"Outpost"};
	};
};
// The function library's init script, run by every mission start before
// the mission's own scripts.
class CfgFunctions
{
	init = "sample_mod\functions\init.sqf";
};
