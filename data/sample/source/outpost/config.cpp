class CfgPatches
{
	class Outpost
	{
		units[] = {};
		requiredAddons[] = {"Terrain"};
	};
};
class CfgWorlds
{
	class SampleIsland
	{
		outpost = "$STR_OUTPOST_NAME";
	};
};
