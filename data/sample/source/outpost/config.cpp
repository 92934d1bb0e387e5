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
class CfgVehicles
{
	class OutpostBase
	{
		scope = 0;
		simulation = "scripted";
		model = "";
	};
	class OutpostGenerator: OutpostBase
	{
		scope = 2;
		armorStructural = 4;
		class DestructionEffects
		{
			class Smoke
			{
				type = "GeneratorSmoke";
			};
			class Sparks
			{
				type = "GeneratorSparks";
			};
		};
	};
};
class CfgNonAIVehicles
{
	class ProxyBox
	{
		simulation = "proxysubpart";
	};
};
