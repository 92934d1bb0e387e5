// An addon the outpost builds on; its folder sorts after the outpost's, yet
// it is merged first.
class CfgPatches
{
	class Terrain
	{
		units[] = {};
		requiredAddons[] = {};
	};
};
class CfgWorlds
{
	class SampleIsland
	{
		terrain = "meadows";
	};
};
