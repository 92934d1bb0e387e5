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
	class DefaultWorld;
	class SampleIsland : DefaultWorld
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
		vehicleClass = "Objects";
		icon = "";
		mapSize = 4;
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
	class OutpostPump: OutpostBase
	{
		scope = 2;
		model = "structures\pump";
		armorStructural = 2;
		destrType = 2;
		class HitPoints
		{
			class HitMotor
			{
				name = "motor";
				visual = "motor_visual";
				convexComponent = "motor";
				armor = 2;
				material = -1;
				passThrough = 0.5;
				class DestructionEffects
				{
					class Smoke
					{
						simulation = "particles";
						type = "PumpMotorSmoke";
						position = "";
						intensity = 1;
						interval = 1;
						lifeTime = 1;
					};
				};
			};
			class HitPipe
			{
				name = "pipe";
				visual = "pipe_visual";
				armor = 1;
				material = -1;
				passThrough = 1;
				minimalHit = 0.05;
				depends = "Total";
			};
		};
		class DestructionEffects
		{
			class Smoke
			{
				simulation = "particles";
				type = "PumpSmoke";
				position = "";
				intensity = 1;
				interval = 1;
				lifeTime = 1;
			};
		};
	};
};
class CfgAmmo
{
	class OutpostCharge
	{
		hit = 60;
		indirectHit = 40;
		indirectHitRange = 2;
		explosive = 1;
	};
};
class CfgNonAIVehicles
{
	class ProxyBox
	{
		simulation = "proxysubpart";
		model = "structures\crate";
	};
};
class cfgSpawns
{
	class ServerEvents
	{
	};
};
