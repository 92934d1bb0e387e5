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
	class DefaultWorld;
	class SampleIsland : DefaultWorld
	{
		terrain = "meadows";
		worldName = "sampleisland\sampleisland.wrp";
	};
};
// The multiplayer missions installed with the terrain.
class CfgMissions
{
	class MPMissions
	{
		class DemoConfigured
		{
			directory = "mpmissions\demo.SampleIsland";
		};
	};
};
