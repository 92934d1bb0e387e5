// Adds an outpost to the game as configuration data: a world entry, two placeable structures, an
// explosive charge, a proxy and a spawn location. The structures share one base class holding the
// full set of vehicle defaults, and each overrides just the values that differ, so a change in the
// base reaches both unless overridden. The dependency on Terrain makes that addon load first.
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
	// Declares the parent without a body, so SampleIsland can inherit from it while its contents
	// stay untouched.
	class DefaultWorld;
	class SampleIsland : DefaultWorld
	{
		// The $STR_ prefix makes this a string table key, resolved to the player's language.
		outpost = "$STR_OUTPOST_NAME";
	};
};
class CfgVehicles
{
	class OutpostBase
	{
		// Both derived structures replace this with 2; a new subclass that omits scope inherits 0.
		scope = 0;
		simulation = "scripted";
		model = "";
		vehicleClass = "Objects";
		icon = "";
		mapSize = 4;
		armor = 1;
		displayName = "";
		accuracy = 0;
		camouflage = 1;
		audible = 1;
		textSingular = "";
		speechSingular[] = {};
		textPlural = "";
		speechPlural[] = {};
		targetCategory = "";
		storeVariables[] = {};
		synchronizedVariables[] = {};
		weaponSlots = 0;
		spotableNightLightsOff = 0.1;
		spotableDarkNightLightsOff = 0.05;
		spotableNightLightsOn = 1;
		visibleNightLightsOff = 0.1;
		visibleNightLightsOn = 1;
		nameSound = "";
		side = 3;
		picture = "";
		portrait = "";
		cost = 0;
		fuelCapacity = 0;
		fuelConsumptionRate = 0;
		damageResistance = 0;
		groupCameraPosition[] = {0, 5, -10};
		maxSpeed = 0;
		limitedSpeedCoef = 0.22;
		secondaryExplosion = 0;
		sensitivity = 2.5;
		sensitivityEar = 0.075;
		brakeDistance = 5;
		precision = 5;
		formationX = 10;
		formationZ = 20;
		formationTime = 5;
		steerAheadSimul = 1;
		steerAheadPlan = 2;
		driverCanEject = 0;
		cargoCanEject = 0;
		class ViewPilot
		{
			initAngleY = 0;
			// Angles are in degrees, so -150 to 150 gives a 300 degree horizontal sweep starting
			// from the centre.
			minAngleY = -150;
			maxAngleY = 150;
			initAngleX = 0;
			minAngleX = -85;
			maxAngleX = 85;
			initFov = 0.7;
			minFov = 0.42;
			maxFov = 0.85;
		};
		class PilotSpec
		{
			showHeadPhones = 0;
		};
		predictTurnSimul = 1.2;
		predictTurnPlan = 1.2;
		minFireTime = 20;
		enableWatch = 0;
		enableRadio = 0;
		transportFuel = 0;
		transportRepair = 0;
		transportAmmo = 0;
		itemsCargoSize[] = {0, 0};
		clothingType = "";
		lockDetectionSystem = 0;
		incommingMisslieDetectionSystem = 0;
		allowTabLock = 0;
		class TransportWeapons {};
		class TransportMagazines {};
		alwaysTarget = 0;
		irTarget = 0;
		irScanToEyeFactor = 1;
		irScanRangeMin = 0;
		irScanRangeMax = 0;
		irScanGround = 0;
		nightVision = 0;
		commanderCanSee = 31;
		driverCanSee = 31;
		gunnerCanSee = 31;
		radarType = 0;
		attendant = 0;
		engineer = 0;
		preferRoads = 0;
		unitInfoType = "";
		hideUnitInfo = 0;
		// Sound arrays hold path, volume and pitch in that order.
		soundEngine[] = {"", 1, 1};
		soundEnviron[] = {"", 1, 1};
		soundDammage[] = {"", 1, 1};
		soundCrash[] = {"", 1, 1};
		soundLandCrash[] = {"", 1, 1};
		soundWaterCrash[] = {"", 1, 1};
		soundGetIn[] = {"", 1, 1};
		soundGetOut[] = {"", 1, 1};
		soundServo[] = {"", 1, 1};
		soundEngineOnInt[] = {"", 1, 1};
		soundEngineOffInt[] = {"", 1, 1};
		soundEngineOnExt[] = {"", 1, 1};
		soundEngineOffExt[] = {"", 1, 1};
		soundLocked[] = {"", 1, 1};
		soundIncommingMissile[] = {"", 1, 1};
		class SoundEnvironExt {};
		class SoundGear {};
		class SoundEquipment {};
		weapons[] = {};
		magazines[] = {};
		reversed = 0;
		HeadAimDown = 0;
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
				// Relative to the armor of the whole object: the inherited 1 times 2 gives the
				// motor a strength of 2.
				armor = 2;
				material = -1;
				// Share of the damage here that carries over to the whole object: half for the
				// motor, all of it for the pipe.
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
				// Hits below this threshold leave the pipe undamaged.
				minimalHit = 0.05;
				// Ties the pipe's damage to the total damage of the object, so it can fail without
				// being struck directly.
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
	class Default;
	class OutpostCharge : Default
	{
		hit = 60;
		indirectHit = 40;
		// Splash damage stays at the full 40 within 2 metres and fades beyond that.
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
		class VehicleCarSample
		{
			// The outer array is the list and each inner array is one location, so further
			// locations go in as additional inner arrays.
			locations[] = {{450, 405, 360}};
		};
	};
};
