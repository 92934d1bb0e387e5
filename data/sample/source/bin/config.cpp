// The sample's core configuration: packed into dta\bin.pbo, read before any
// addon.
class CfgWorlds
{
	initWorld = "SampleIsland";
	// The flares and the heat haze the core textures hold; the mask's one
	// placeholder takes the numbers 0 to 15.
	eyeFlare = "core\data\eye_flare_ca.paa";
	maskTextureFlare = "core\data\flare_mask_%02d_ca.paa";
	heatHazeNoise = "core\data\heat_haze_noise_ca.paa";
	// The names a new character is given, by its type's "genericNames".
	class GenericNames
	{
		class Men
		{
			class FirstNames
			{
				adam = "Adam";
				boris = "Boris";
				cyril = "Cyril";
			};
			class LastNames
			{
				novak = "Novak";
				horak = "Horak";
			};
		};
	};
	// The parameters every world starts from; the Landscape applies them
	// when it is made.
	class DefaultWorld
	{
		hazeDistCoef = 0.0004;
		hazeFogCoef = 0.9;
		midDetailTexture = "structures\data\mid_detail_co.paa";
		seaTexture = "structures\data\sea_co.paa";
		seaMaterial = "structures\data\sea.qwmat";
		shoreMaterial = "structures\data\shore.qwmat";
		shoreFoamMaterial = "structures\data\shore_foam.qwmat";
		shoreWetMaterial = "structures\data\shore_wet.qwmat";
		terrainMaterial = "structures\data\terrain.qwmat";
		clouds[] = {"structures\cloud1.p3d", "structures\cloud2.p3d", "structures\cloud3.p3d", "structures\cloud4.p3d"};
		clutterGrid = 1.1;
		clutterDist = 50;
		noDetailDist = 35;
		fullDetailDist = 15;
		satelliteNormalBlendStart = 800;
		satelliteNormalBlendEnd = 1500;
		skyObject = "structures\sky.p3d";
		starsObject = "structures\stars.p3d";
		pointObject = "structures\point.p3d";
		horizontObject = "structures\horizon.p3d";
		haloObject = "structures\halo.p3d";
		sunObject = "structures\sun.p3d";
		moonObject = "structures\moon.p3d";
		rainbowObject = "structures\rainbow.p3d";
		class Rain
		{
			texture = "structures\data\rain_ca.paa";
			raindrop = "structures\raindrop.p3d";
		};
		// The weather's tables: clouds and sea by overcast, the light by
		// overcast and sun angle, the two thunderbolts and the monthly
		// temperatures (degrees Celsius, January first).
		class Weather
		{
			class Overcast
			{
				class Clear
				{
					overcast = 0;
					sky = "";
					skyR = "";
					horizon = "";
					alpha = 0;
					bright = 0.9;
					speed = 0.1;
					size = 0.8;
					height = 1;
					through = 1;
					cloudDiffuse = 1;
					lightingOvercast = 0;
					waves = 0.2;
				};
				class Cloudy
				{
					overcast = 0.5;
					sky = "";
					skyR = "";
					horizon = "";
					alpha = 0.6;
					bright = 0.6;
					speed = 0.4;
					through = 0.6;
					cloudDiffuse = 0.7;
					lightingOvercast = 0.5;
					waves = 0.5;
				};
				class Storm
				{
					overcast = 1;
					sky = "";
					skyR = "";
					horizon = "";
					alpha = 1;
					bright = 0.3;
					speed = 1;
					size = 1.2;
					through = 0;
					cloudDiffuse = 0.3;
					lightingOvercast = 1;
					waves = 1;
				};
			};
			class Lighting
			{
				class Clear
				{
					overcast = 0;
					night[] = {-10, {0.05, 0.05, 0.1}, {0.03, 0.03, 0.06}, {0.05, 0.05, 0.1}, {0.03, 0.03, 0.06}, {0.02, 0.02, 0.05}, {0.03, 0.03, 0.06}, 0, 1, 1, 1, 1};
					dusk[] = {0, {0.6, 0.4, 0.3}, {0.3, 0.25, 0.25}, {0.5, 0.35, 0.3}, {0.3, 0.25, 0.25}, {0.4, 0.4, 0.5}, {0.8, 0.5, 0.3}, 1, 1, 1, 1, 1};
					day[] = {45, {{1, 0.95, 0.9}, 1}, {{0.5, 0.55, 0.6}, 0}, {1, 1, 1}, {0.5, 0.55, 0.6}, {0.5, 0.6, 0.9}, {0.9, 0.9, 0.9}, 1, 1, 1, 1, 1};
				};
				class Overcast
				{
					overcast = 1;
					night[] = {-10, {0.03, 0.03, 0.05}, {0.02, 0.02, 0.04}, {0.03, 0.03, 0.05}, {0.02, 0.02, 0.04}, {0.02, 0.02, 0.03}, {0.02, 0.02, 0.03}, 0, 1, 1, 1, 1};
					day[] = {45, {0.6, 0.6, 0.65}, {0.45, 0.45, 0.5}, {0.6, 0.6, 0.65}, {0.45, 0.45, 0.5}, {0.5, 0.5, 0.55}, {0.55, 0.55, 0.6}, 1, 1, 1, 1, 1};
				};
			};
			class ThunderboltNorm
			{
				model = "structures\thunderbolt.p3d";
				soundNear[] = {"sound\thunder_near", 3.16, 1, 1500};
				soundFar[] = {"sound\thunder_far", 3.16, 1, 3000};
			};
			class ThunderboltHeavy
			{
				model = "structures\thunderbolt_heavy.p3d";
				soundNear[] = {"sound\thunder_heavy_near", 5.62, 1, 2000};
				soundFar[] = {"sound\thunder_heavy_far", 5.62, 1, 4000};
			};
			temperatureDayMax[] = {4, 5, 9, 14, 19, 22, 25, 25, 20, 14, 8, 5};
			temperatureDayMin[] = {0, 1, 4, 8, 12, 16, 18, 18, 14, 9, 4, 1};
			temperatureNightMax[] = {-1, 0, 2, 5, 9, 12, 14, 14, 11, 7, 3, 0};
			temperatureNightMin[] = {-5, -4, -2, 1, 5, 8, 10, 10, 7, 3, -1, -4};
			overcastTemperatureFactor = 0.6;
			blackSurfaceTemperatureDelta = 12;
			whiteSurfaceTemperatureDelta = 3;
		};
		class Clutter
		{
			class Grass
			{
				model = "structures\grass.p3d";
				affectedByWind = 0.3;
				swLighting = 1;
				scaleMin = 0.7;
				scaleMax = 1.1;
				surfaceColor[] = {0.5, 0.6, 0.3};
			};
		};
	};
	class SampleIsland : DefaultWorld
	{
		description = "A small island for the sample server";
		startDate = "10/06/2026";
		// The weather a mission's intel starts from.
		startWeather = 0.5;
		forecastWeather = 0.5;
		startFog = 0;
		forecastFog = 0;
		startWind = 0.1;
		forecastWind = 0.1;
		// Its own sky, and no outside terrain.
		seaTexture = "structures\data\sea_island_co.paa";
		envTexture = "structures\data\env_co.png";
		minTreesInForestSquare = 3;
		minRocksInRockSquare = 2;
                // One sound source every machine makes at the load: the surf by
                // the quay.
                class Sounds {
                  sounds[] = {"Surf"};
                  class Surf {
                    simulation = "SampleSurf";
                    position[] = {400, 150};
                  };
                };
        };
};
// The textures the engine keeps by index: plain colours, the default
// texture (its extension added), lines and vehicle tracks; and the scene's
// own models: decals, smoke cloudlets, light shapes, foot marks and the
// auxiliary models of diagnostics and rays.
class CfgCoreData
{
	textureHalf = "core\data\half_ca.paa";
	textureBlack = "core\data\black_ca.paa";
	textureZero = "core\data\zero_ca.paa";
	textureDefault = "core\data\default_co";
	textureLine = "core\data\line_ca.paa";
	textureLine3D = "core\data\line3d_ca.paa";
	textureTrack = "core\data\track_co.paa";
	textureTrackFour = "core\data\track_four_co.paa";
	craterShell = "structures\core_decal.p3d";
	craterBullet = "structures\core_decal.p3d";
	slopBlood = "structures\core_decal.p3d";
	cloudletBasic = "structures\core_cloudlet.p3d";
	cloudletFire = "structures\core_cloudlet.p3d";
	cloudletFireD = "structures\core_cloudlet.p3d";
	cloudletWater = "structures\core_cloudlet.p3d";
	cloudletMissile = "structures\core_cloudlet.p3d";
	cobraLight = "structures\halo.p3d";
	sphereLight = "structures\halo.p3d";
	halfLight = "structures\halo.p3d";
	marker = "structures\point.p3d";
	footStepL = "structures\core_footstep.p3d";
	footStepR = "structures\core_footstep.p3d";
	paperCarModel = "structures\crate.p3d";
	halfSpaceModel = "structures\point.p3d";
	forceArrowModel = "structures\point.p3d";
	sphereModel = "structures\point.p3d";
	rectangleModel = "structures\point.p3d";
	rayModel = "structures\point.p3d";
	gunLightModel = "structures\point.p3d";
	gizmoModel = "structures\point.p3d";
	collisionShape = "structures\crate.p3d";
};
// The frames of the wrapped UI screens.
class CfgWrapperUI
{
	class Background
	{
		texture = "core\data\ui\background_ca.paa";
	};
	class TitleBar
	{
		texture = "core\data\ui\title_bar_ca.paa";
	};
	class GroupBox2
	{
		texture = "core\data\ui\group_box_ca.paa";
	};
};
class CfgSurfaces
{
	class Water
	{
		files = "water_*";
		rough = 0;
		dust = 0;
		soundEnviron = "water";
		impact = "hit_water";
		isWater = 1;
	};
        // The island's ground, named by its terrain materials.
        class Grass {
          files = "grass_ground_*";
          rough = 0.1;
          dust = 0.1;
          soundEnviron = "grass";
          impact = "hit_ground";
          isWater = 0;
        };
        class Sand {
          files = "sand_ground_*";
          rough = 0.05;
          dust = 0.3;
          soundEnviron = "sand";
          impact = "hit_ground";
          isWater = 0;
        };
};
// What the map shows of a location of each type.
class CfgLocationTypes
{
	class Name
	{
		drawStyle = "name";
		texture = "";
		color[] = {0, 0, 0, 1};
		size = 0;
		shadow = 0;
		font = "Default";
		textSize = 0.04;
	};
	class NameVillage : Name
	{
		importance = 0;
	};
	class Mount
	{
		drawStyle = "mount";
		texture = "";
		color[] = {0.4, 0.3, 0.2, 1};
		size = 0;
		shadow = 0;
		font = "Default";
		textSize = 0.03;
	};
};
// The type roots are indexed at start-up, so that making a vehicle finds
// its class without a search through every entry.
class PreloadConfig
{
	CfgVehicles = "fastFind";
	CfgNonAIVehicles = "fastFind";
	CfgAmmo = "fastFind";
	CfgMagazines = "fastFind";
};
class CfgVoiceTypes
{
	class Calm {};
	class Hoarse {};
};
class CfgVoiceMask
{
	None = 0;
};
class CfgAddons
{
	class PreloadAddons
	{
		class Sample
		{
			list[] = {"Core"};
		};
	};
};
class CfgDefaultSettings
{
	class UserInfo
	{
		blood = 1;
		headBob = 1;
		vehicleFreelook = 0;
	};
};
class CfgDifficulties
{
	default = "Regular";
	class Recruit
	{
		displayName = "Recruit";
		description = "Forgiving";
		class Flags
		{
			Armor[] = {1, 0};
			FriendlyTag[] = {1, 1};
			EnemyTag[] = {1, 1};
			HUD[] = {1, 1};
			HUDPerm[] = {1, 1};
			HUDWp[] = {1, 1};
			HUDWpPerm[] = {1, 1};
			HUDGroupInfo[] = {1, 1};
			AutoSpot[] = {1, 1};
			Map[] = {1, 1};
			WeaponCursor[] = {1, 1};
			AutoGuideAT[] = {1, 1};
			ClockIndicator[] = {1, 1};
			3rdPersonView[] = {1, 1};
			UltraAI[] = {0, 0};
			CameraShake[] = {1, 1};
			UnlimitedSaves[] = {1, 1};
			DeathMessages[] = {1, 1};
			NetStats[] = {1, 1};
			VonID[] = {1, 1};
			ExtendetInfoType[] = {1, 1};
		};
		showCadetHints = 1;
		showCadetWP = 1;
		maxPilotHeight = 200;
		skillFriendly = 1.0;
		skillEnemy = 0.3;
		myArmorCoef = 2;
		groupArmorCoef = 2;
		autoAimDistance = 100;
		autoAimSizeFactor = 1;
		autoAimAngle = 10.0;
		peripheralVisionAid = 1;
		visionAid = 1;
		scoreImage = "score.paa";
		scoreChar = "+";
		badScoreImage = "badscore.paa";
		badScoreChar = "-";
		recoilCoef = 0.8;
		autoreload = 1;
		animSpeedCoef = 1;
	};
	class Regular
	{
		displayName = "Regular";
		description = "As the game is meant";
		class Flags
		{
			Armor[] = {0, 0};
			FriendlyTag[] = {1, 1};
			EnemyTag[] = {1, 1};
			HUD[] = {1, 1};
			HUDPerm[] = {1, 1};
			HUDWp[] = {1, 1};
			HUDWpPerm[] = {1, 1};
			HUDGroupInfo[] = {1, 1};
			AutoSpot[] = {1, 1};
			Map[] = {1, 1};
			WeaponCursor[] = {1, 1};
			AutoGuideAT[] = {1, 1};
			ClockIndicator[] = {1, 1};
			3rdPersonView[] = {1, 1};
			UltraAI[] = {0, 0};
			CameraShake[] = {1, 1};
			UnlimitedSaves[] = {1, 1};
			DeathMessages[] = {0, 1};
			NetStats[] = {1, 1};
			VonID[] = {1, 1};
			ExtendetInfoType[] = {1, 1};
		};
		showCadetHints = 0;
		showCadetWP = 0;
		maxPilotHeight = 200;
		skillFriendly = 0.8;
		skillEnemy = 0.7;
		myArmorCoef = 1;
		groupArmorCoef = 1;
		autoAimDistance = 0;
		autoAimSizeFactor = 1;
		autoAimAngle = 0.0;
		peripheralVisionAid = 0;
		visionAid = 0;
		scoreImage = "score.paa";
		scoreChar = "+";
		badScoreImage = "badscore.paa";
		badScoreChar = "-";
		recoilCoef = 1;
		autoreload = 0;
		animSpeedCoef = 1;
	};
};
class CfgAISkill
{
	AimingAccuracy[] = {0, 0, 1, 0.8};
	General[] = {0, 0, 1, 1};
};
class AIParams
{
	class AgentTeams
	{
		TeamList[] = {"Infected", "Animals", "Players", "Predators"};
		class Infected
		{
			friends[] = {"Infected"};
		};
		class Animals
		{
			friends[] = {"Animals"};
		};
		class Players
		{
			friends[] = {"Players"};
		};
		// The wolves hunt the deer: no friends but their own.
		class Predators
		{
			friends[] = {"Predators"};
		};
	};
};
// The groups of animals: the hens of one ambient zone appear in clusters
// of two or three, 6 m across, at least 1.5 m apart; a herd of deer
// keeps within 12 m, rests at night and late in the morning and grazes
// in the early morning and the afternoon; a pack of wolves keeps within
// 10 m, rests in its den by day and roams its hunting ground from the
// evening to the morning, is drawn only to what comes within 40 m, eats
// for a minute and hunts again after two.
class GroupBehaviourTemplates
{
	class SampleWolfPack
	{
		type = "Predators";
		preyAttractionRange = 40;
		groupRadius = 10;
		spawnMinDistanceBetweenAgents = 3;
		agentPathLength = 15;
		eatingTime = 60;
		huntingCooldown = 120;
		class LifeCycleDayTime
		{
			class Activity1
			{
				endTimeMin = 6;
				endTimeMax = 7;
				zoneType = "HuntingGround";
			};
			class Activity2
			{
				endTimeMin = 18;
				endTimeMax = 19;
				zoneType = "Rest";
			};
			class Activity3
			{
				endTimeMin = 24;
				endTimeMax = 24;
				zoneType = "HuntingGround";
			};
		};
	};
	class SampleDeerHerd
	{
		type = "WildHerbivores";
		groupRadius = 12;
		spawnMinDistanceBetweenAgents = 3;
		agentPathLength = 15;
		class LifeCycleDayTime
		{
			class Activity1
			{
				endTimeMin = 5;
				endTimeMax = 6;
				zoneType = "Rest";
			};
			class Activity2
			{
				endTimeMin = 10;
				endTimeMax = 11;
				zoneType = "Graze";
			};
			class Activity3
			{
				endTimeMin = 11.5;
				endTimeMax = 11.5;
				zoneType = "Rest";
			};
			class Activity4
			{
				endTimeMin = 19;
				endTimeMax = 20;
				zoneType = "Graze";
			};
			class Activity5
			{
				endTimeMin = 24;
				endTimeMax = 24;
				zoneType = "Rest";
			};
		};
	};
	class SampleHens
	{
		type = "AmbientLifeGroup";
		groupMinCount = 2;
		groupMaxCount = 4;
		groupRadius = 6;
		spawnMinDistanceBetweenAgents = 1.5;
	};
};
// The path filters agents search with, by name.
class PathGraphFilters
{
	class Infected
	{
		class Flags
		{
			include[] = {"walk", "door", "inside"};
			exclude[] = {"disabled", "swim", "swimsea", "climb", "crawl"};
			exclusive[] = {};
		};
	};
	class Animal
	{
		class Flags
		{
			include[] = {"walk", "swim"};
			exclude[] = {"disabled", "door", "inside", "ladder"};
			exclusive[] = {};
		};
		class Costs
		{
			water = 3.0;
			building = 0;
		};
	};
	class Spawn
	{
		class Flags
		{
			include[] = {"walk"};
			exclude[] = {"disabled", "inside"};
			exclusive[] = {};
		};
	};
};
// The sound sets the sample's types name, with their shaders, curves,
// distance filter and 3D processor.
class CfgSoundCurves
{
	class SampleFalloff
	{
		points[] = {{0, 1}, {0.3, 0.6}, {1, 0}};
	};
};
class CfgDistanceFilters
{
	class SampleFarFilter
	{
		type = "lowPassFilter";
		minCutoffFrequency = 300;
		qFactor = 1;
		innerRange = 50;
		range = 1200;
		powerFactor = 2;
	};
};
class CfgSound3DProcessors
{
	class SampleCrackEmitter
	{
		type = "emitter";
		innerRange = 2;
		range = 20;
		radius = 3;
		rangeCurve = "SampleFalloff";
	};
};
class CfgSoundShaders
{
	class SampleCrackNear_SoundShader
	{
		samples[] = {{"sounds\bullet\crack_near1", 1}, {"sounds\bullet\crack_near2", 1}};
		volume = "db-3";
		range = 150;
		rangeCurve = "SampleFalloff";
	};
	class SampleCrackFar_SoundShader
	{
		samples[] = {{"sounds\bullet\crack_far", 1}};
		volume = 0.6;
		range = 800;
	};
	class SampleEcho_SoundShader
	{
		samples[] = {{"sounds\bullet\echo", 1}};
		volume = 0.4;
		range = 1500;
		category = "environment";
	};
};
class CfgSoundSets
{
	// Two shaders played together.
	class SampleBullet_SuperSonic_SoundSet
	{
		soundShaders[] = {"SampleCrackNear_SoundShader", "SampleCrackFar_SoundShader"};
		volumeCurve = "SampleFalloff";
		sound3DProcessingType = "SampleCrackEmitter";
		distanceFilter = "SampleFarFilter";
		volumeRandomizer = 1.4;
		frequencyRandomizer = 1;
		doppler = 0;
	};
	// Played once, 2 s late: the delay stops the loop.
	class SampleEcho_SoundSet
	{
		soundShaders[] = {"SampleEcho_SoundShader"};
		delay = 2;
		loop = 1;
	};
	// Its one shader is not configured: the set loads without shaders and
	// no type takes it.
	class SampleMissingShader_SoundSet
	{
		soundShaders[] = {"SampleNoSuch_SoundShader"};
	};
};
class CfgAmmo
{
	// Every key an ammunition type reads, so that its classes name only
	// what differs.
	class Default
	{
		model = "";
		simulation = "";
		cost = 0;
		hit = 0;
		indirectHit = 0;
		indirectHitRange = 0;
		maxControlRange = 0;
		maneuvrability = 0;
		trackOversteer = 1;
		trackLead = 1;
		thrust = 0;
		thrustTime = 0;
		initTime = 0;
		explosionTime = 0;
		fuseDistance = 0;
		maxSpeed = 0;
		sideAirFriction = 1;
		simulationStep = 0.05;
		initSpeed = 0;
		maxLeadSpeed = 0;
		blindingHitRange = 0;
		typicalSpeed = 0;
		visibleFire = 0;
		audibleFire = 0;
		visibleFireTime = 0;
		irLock = 0;
		laserLock = 0;
		nvLock = 0;
		airLock = 0;
		manualControl = 0;
		explosive = 0;
		caliber = 0;
		deflecting = 0;
		explosionEffects = "";
		craterEffects = "";
		class HitEffects
		{
		};
		effectsMissile = "";
		effectsSmoke = "";
		decalClass = "";
		timeToLive = 10;
		soundFly[] = {"", 1, 1};
		soundEngine[] = {"", 1, 1};
		supersonicCrackNear[] = {"", 1, 1};
		supersonicCrackFar[] = {"", 1, 1};
		whistleDist = 0;
		whistleOnFire = 0;
		damageBarrel = 0;
		damageBarrelDestroyed = 0;
		jamChance = 0;
		jamChanceDestroyed = 0;
		cartridge = "";
		proxyShape = "";
		decalModel = "";
	};
	class SampleBullet : Default
	{
		simulation = "shotBullet";
		hit = 10;
		indirectHit = 0;
		initSpeed = 900;
		typicalSpeed = 900;
		caliber = 1;
		timeToLive = 6;
		deflecting = 10;
		soundSetSuperSonic[] = {"SampleBullet_SuperSonic_SoundSet"};
	};
	// A slow round for a gun with a ballistics computer: over 300 m it
	// falls far enough that the computer's lift is plain to see.
	class SampleSlowRound : SampleBullet
	{
		initSpeed = 100;
		typicalSpeed = 100;
		timeToLive = 10;
	};
	// The infected's hand and the wolf's teeth.
	class SampleMeleeHit : Default
	{
		simulation = "";
		hit = 20;
		indirectHit = 0;
		indirectHitRange = 0;
		explosive = 0;
	};
	// The fuel a destroyed object with a secondary explosion sets off: its
	// hit becomes the object's strength, the indirect hit keeps its ratio.
	class FuelExplosion : Default
	{
		hit = 100;
		indirectHit = 60;
		indirectHitRange = 5;
		explosive = 1;
	};
	// The sample grenade's blast.
	class SampleGrenadeAmmo : Default
	{
		hit = 50;
		indirectHit = 30;
		indirectHitRange = 5;
		explosive = 1;
	};
	// The sample pipe bomb: placed by a survivor, set off by its owner or
	// its timer, deactivated back into its magazine.
	class SamplePipeBombAmmo : Default
	{
		simulation = "shotPipeBomb";
		defaultMagazine = "Mag_SamplePipeBomb";
		hit = 50;
		indirectHit = 30;
		indirectHitRange = 5;
		explosive = 1;
	};
	// The sample mine: placed by a survivor, set off by a vehicle of 10 t
	// or more within 6 m.
	class SampleMineAmmo : Default
	{
		simulation = "shotMine";
		defaultMagazine = "Mag_SampleMine";
		hit = 50;
		indirectHit = 30;
		indirectHitRange = 5;
		explosive = 1;
	};
};
// What the sample's destroyed objects show and do: the light of their
// fire, the smoke of the wreck, the hiding of its remains and the blast
// around it. Numbers in quotes are expressions of the effect's values.
class CfgLights
{
	class SampleFireLight
	{
		color[] = {1, 0.6, 0.3};
		ambient[] = {0.1, 0.06, 0.03};
		radius = "intensity * 10";
	};
};
class CfgCloudlets
{
	class SampleWreckSmoke
	{
		particleShape = "";
		particleType = "Billboard";
		interval = "interval";
		lifeTime = 5;
		moveVelocity[] = {0, 1, 0};
		size[] = {1, 3};
		color[] = {{0.2, 0.2, 0.2, 0.6}, {0.3, 0.3, 0.3, 0}};
		animationSpeed[] = {1};
		weight = 1;
		volume = 0.8;
		rubbing = 0.1;
		animationName = "";
		onTimerScript = "";
		beforeDestroyScript = "";
		timerPeriod = 1;
		angle = 0;
		angleVar = 0;
		sizeVar = 0;
		rotationVelocity = 0;
		rotationVelocityVar = 0;
		circleRadius = 0;
		circleVelocity[] = {0, 0, 0};
		randomDirectionPeriod = 0;
		randomDirectionPeriodVar = 0;
		randomDirectionIntensity = 0;
		randomDirectionIntensityVar = 0;
		lifeTimeVar = 0;
		positionVar[] = {0, 0, 0};
		moveVelocityVar[] = {0, 0, 0};
		colorVar[] = {0, 0, 0, 0};
	};
	// The smoke from a destroyed vehicle's engine: the wreck sets its
	// phases, size and tint, so these are the puffs' own values.
	class DestructedEngineSmoke
	{
		interval = 0.3;
		cloudletDuration = 3;
		cloudletAnimPeriod = 4;
		cloudletSize = 1;
		cloudletAlpha = 0.6;
		cloudletGrowUp = 0.5;
		cloudletFadeIn = 0;
		cloudletFadeOut = 2;
		cloudletAccY = 0.5;
		cloudletMinYSpeed = 0.2;
		cloudletMaxYSpeed = 3;
		cloudletColor[] = {0.2, 0.2, 0.2, 1};
		initT = 0;
		deltaT = 0;
		cloudletShape = "";
		density = 1;
		size = 1;
		timeToLive = 30;
		in = 5;
		out = 30;
		initYSpeed = 2;
	};
};
class CfgDestructPos
{
	class SampleWreckHide
	{
		timeBeforeHiding = "lifeTime * 0.5";
		hideDuration = 5;
	};
};
class CfgDamageAround
{
	class SampleFuelBlast
	{
		radiusRatio = 1.5;
		indirectHit = "intensity * 10";
	};
};
class CfgMagazines
{
	// Every key an item and a magazine type read, so that the magazines and
	// piles name only what differs.
	class DefaultMagazine
	{
		scope = 0;
		simulation = "inventoryitem";
		model = "";
		accuracy = 0;
		camouflage = 1;
		audible = 1;
		displayName = "";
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
		icon = "";
		cost = 0;
		fuelCapacity = 0;
		fuelConsumptionRate = 0;
		armor = 1;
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
		autoQuickbar = 0;
		storageCategory = 1;
		type = 0;
		count = 0;
		reloadAction = "";
		simpleHeap = 0;
		modelSpecial = "";
		ammo = "";
		ammoItems[] = {};
		soundUse = "";
		class Library
		{
			libTextDesc = "";
		};
	};
	// A pile of loose rounds of the sample bullet.
	class Ammo_Sample : DefaultMagazine
	{
		scope = 2;
		displayName = "Sample rounds";
		simpleHeap = 1;
		count = 60;
		ammo = "SampleBullet";
	};
	// A thirty-round magazine of the sample bullet, emptied into sample piles.
	class Mag_Sample30 : DefaultMagazine
	{
		scope = 2;
		displayName = "Sample magazine";
		count = 30;
		ammo = "SampleBullet";
		ammoItems[] = {"Ammo_Sample"};
		// The rifle's magazine slot.
		inventorySlot = "Magazine";
		// Loot of the small house's shelf.
		lootCategory = "ammo";
	};
	// Ten slow rounds for the sample computed gun.
	class Mag_SampleSlow10 : DefaultMagazine
	{
		scope = 2;
		displayName = "Sample slow magazine";
		count = 10;
		ammo = "SampleSlowRound";
		inventorySlot = "Magazine";
	};
	// The sample pipe bomb in the hands, placed as its ammunition.
	class Mag_SamplePipeBomb : DefaultMagazine
	{
		scope = 2;
		displayName = "Sample pipe bomb";
		count = 1;
		ammo = "SamplePipeBombAmmo";
	};
	// The sample mine in the hands, placed as its ammunition.
	class Mag_SampleMine : DefaultMagazine
	{
		scope = 2;
		displayName = "Sample mine";
		count = 1;
		ammo = "SampleMineAmmo";
	};
};
class CfgWeapons
{
	// Every key an item, a weapon, a muzzle and a fire mode read, so that
	// the weapons name only what differs.
	class DefaultWeapon
	{
		scope = 0;
		simulation = "Weapon";
		displayName = "";
		picture = "";
		type = 1;
		weight = 0;
		model = "";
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
		portrait = "";
		icon = "";
		cost = 0;
		fuelCapacity = 0;
		fuelConsumptionRate = 0;
		armor = 1;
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
		reversed = 0;
		HeadAimDown = 0;
		autoQuickbar = 0;
		storageCategory = 1;
		class Library
		{
			libTextDesc = "";
		};
		fireLightDuration = 0.05;
		fireLightIntensity = 0.2;
		muzzles[] = {"this"};
		chamberSize = 1;
		magazineSwitchTime = 1;
		chamberTime = 1;
		cartridgeCreateTime[] = {0.1, -1};
		magazineReloadTime = 2;
		drySound[] = {"", 1, 1};
		soundContinuous = 0;
		reloadSound[] = {"", 1, 1};
		reloadMagazineSound[] = {"", 1, 1};
		prepSoundDry[] = {};
		prepSoundLoaded[] = {};
		soundBullet[] = {};
		reloadAction = "";
		shotAction = "";
		reloadSkips[] = {};
		ejectType = 0;
		aiDispersionCoefX = 1;
		aiDispersionCoefY = 1;
		recoilHammeredCoef = 1;
		drumReloadStart = 0;
		drumReloadEnd = 1;
		canLock = 0;
		ballisticsComputer = 0;
		enableAttack = 1;
		optics = 1;
		primary = 10;
		showSwitchAction = 0;
		canChamberByDestroyed = 0;
		showEmpty = 1;
		autoReload = 0;
		backgroundReload = 0;
		autoAimEnabled = 0;
		showAimCursorInternal = 1;
		irDistance = 0;
		fireSpreadAngle = 0;
		opticsZoomMin = 0.35;
		opticsZoomMax = 0.35;
		opticsZoomInit = 0.35;
		distanceZoomMin = 100;
		distanceZoomMax = 100;
		opticsDisablePeripherialVision = 0;
		opticsFlare = 0;
		opticsID = 0;
		opticsPPEffects[] = {};
		forceOptics = 0;
		useAsBinocular = 0;
		magazines[] = {};
		camberableFrom[] = {};
		modes[] = {"this"};
		barrelArmor = 1;
		jamChance = 0;
		jamChanceDestroyed = 0;
		modelOptics = "-";
		cursor = "";
		cursorAim = "";
		cursorSize = 1;
		muzzlePos = "";
		muzzleEnd = "";
		cartridgePos = "";
		cartridgeVel = "";
		memoryPointCamera = "";
		multiplier = 1;
		burst = 1;
		soundBegin[] = {};
		reloadTime = 0.1;
		dispersion = 0.001;
		recoil = "";
		recoilProne = "";
		autoFire = 0;
		aiRateOfFire = 1;
		aiRateOfFireDistance = 100;
		soundBurst = 0;
		useAction = 0;
		useActionTitle = "";
		showToPlayer = 1;
		minRange = 0;
		minRangeProbab = 0.1;
		midRange = 100;
		midRangeProbab = 0.5;
		maxRange = 300;
		maxRangeProbab = 0.1;
		artilleryDispersion = 0;
		artilleryCharge = 0;
	};
	// A one-round-chamber rifle of the sample magazine, fired single or
	// fully automatic.
	class SampleRifle : DefaultWeapon
	{
		scope = 2;
		displayName = "Sample rifle";
		model = "structures\rifle.p3d";
		weight = 3500;
		chamberSize = 1;
		ejectType = 1;
		magazines[] = {"Mag_Sample30"};
		camberableFrom[] = {"Ammo_Sample"};
		barrelArmor = 1000;
		muzzlePos = "muzzlePos";
		muzzleEnd = "muzzleEnd";
		cartridgePos = "cartridgePos";
		cartridgeVel = "cartridgeVel";
		modes[] = {"Single", "FullAuto"};
		class Single : DefaultWeapon
		{
			displayName = "Single";
			burst = 1;
			reloadTime = 0.1;
			dispersion = 0.001;
		};
		class FullAuto : DefaultWeapon
		{
			displayName = "Full auto";
			autoFire = 1;
			burst = 1;
			reloadTime = 0.1;
		};
	};
	// A vehicle gun of slow rounds with a ballistics computer: the gunner's
	// shot leaves lifted by the drop at the turret's set distance.
	class SampleComputedGun : SampleRifle
	{
		displayName = "Sample computed gun";
		magazines[] = {"Mag_SampleSlow10"};
		camberableFrom[] = {};
		ballisticsComputer = 1;
	};
};
// The controls: the key profiles the controls menu offers (keyboard codes,
// 0x100000 the mouse's buttons), the gamepad's controller scheme (0x500000
// its buttons, 0x510000 its axes), the menu's action groups and the actions
// that may not share a key.
class RscButtonImages
{
	class GamepadA { id = 5242882; image = "sample\ui\pad_a.paa"; size = "0.04"; };
	class GamepadB { id = 5242883; image = "sample\ui\pad_b.paa"; size = "0.04"; };
};
class CfgDefaultKeysPresets
{
	class Classic
	{
		displayName = "Classic";
		default = 1;
		class Mappings
		{
			MoveForward[] = {17};
			MoveBack[] = {31};
			MoveLeft[] = {30};
			MoveRight[] = {32};
			Fire[] = {1048576};
			ReloadMagazine[] = {19};
			Crouch[] = {46};
		};
	};
	class Survivor: Classic
	{
		displayName = "Survivor";
		default = 0;
		isNewPresset = 1;
		class Mappings: Mappings
		{
			ReloadMagazine[] = {19, 1048577};
		};
	};
};
class CfgDefaultGamepadKeyPresets
{
	class ControllerSchemes
	{
		defaultScheme = "Default";
		class Default
		{
			class Gamepad
			{
				class Actions
				{
					Fire[] = {5242891, 0.1};
					class AimRight { keys[] = {5308418}; deadZone = 0.15; curveLow[] = {"Gamma", 1, 2}; curveMedium[] = {"Gamma", 1, 1.5}; curveHigh[] = {"Gamma", 1, 1}; };
					AimUp[] = {{5308419}, 0.15, "", "AimDown"};
				};
			};
			class Vehicles
			{
				class Characters { axisY = 0; };
				class Ground
				{
					axisY = 0;
					class Gamepad { class Actions { Fire[] = {}; }; };
				};
			};
		};
	};
};
class UserActionGroups
{
	class Movement { name = "Movement"; group[] = {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Crouch"}; };
	class Weapons { name = "Weapons"; group[] = {"Fire", "ReloadMagazine"}; };
};
class UserActionsConflictGroups
{
	class ActionGroups
	{
		movement[] = {"MoveForward", "MoveBack", "MoveLeft", "MoveRight"};
		weapons[] = {"Fire", "ReloadMagazine"};
	};
	class CollisionGroups
	{
		onFoot[] = {"movement", "weapons"};
	};
	class Exceptions
	{
		sidestep[] = {"MoveLeft", "MoveRight"};
	};
};
class DefaultAnalogCurveDefs
{
	class AimRight { deadZone = 0.1; curve[] = {"LinRamp", 0.5, 0.25, 1, 1}; };
	class AimLeft { deadZone = 0.1; curve[] = {"LinRamp", 0.5, 0.25, 1, 1}; };
};
class DefaultMouseCurveDefs
{
	class AimUp { deadZone = 0; curve[] = {"Gamma", 1, 1}; };
};
// The languages the options menu steps through.
class CfgLanguages
{
	class English {};
	class German {};
	class Czech {};
};
// The video options menu: the visibility sliders, the quality lists and the
// overall presets.
class CfgVideoOptions
{
	class Visibility { minValue = 500; maxValue = 10000; };
	class ObjectsVisibility { minValue = 500; maxValue = 5000; };
	class ShadowsVisibility { minValue = 100; maxValue = 200; };
	class HDR
	{
		class Low { text = "8 bit"; value = 8; };
		class Normal { text = "16 bit"; value = 16; };
		class High { text = "32 bit"; value = 32; };
	};
	class PPAA
	{
		class Disabled { textMethod = "Disabled"; textQuality = ""; ppaaType = 0; ppaaLevel = 0; };
		class FXAALow { textMethod = "FXAA"; textQuality = "Low"; ppaaType = 1; ppaaLevel = 0; };
	};
	class FSAA
	{
		class Disabled { text = "Disabled"; value = 0; };
		class Low { text = "2x"; value = 2; };
		class High { text = "4x"; value = 4; };
	};
	class AnisotropicFiltering
	{
		class Disabled { text = "Disabled"; value = 0; };
		class Normal { text = "4x"; value = 4; };
	};
	class PiP
	{
		class Low { text = "Low"; value = 250; };
		class Normal { text = "Normal"; value = 500; };
	};
	class TextureQuality
	{
		class Low { text = "Low"; mipBias = 4; };
		class Normal { text = "Normal"; mipBias = 2; };
	};
	class ObjectsQuality
	{
		class Low { text = "Low"; value = 200000; };
		class Normal { text = "Normal"; value = 500000; };
	};
	class TerrainQuality
	{
		class Low { text = "Low"; terrainGrid = 25; };
		class Normal { text = "Normal"; terrainGrid = 12.5; };
	};
	class CloudQuality
	{
		class Low { text = "Low"; value = 32; };
		class Normal { text = "Normal"; value = 64; };
	};
	class ShadowQuality
	{
		class Disabled { text = "Disabled"; shadowType = 0; };
		class Normal { text = "Normal"; shadowType = 2; };
	};
	class ATOCQuality
	{
		class Disabled { text = "Disabled"; grass = 0; oldTrees = 0; newTrees = 0; other = 0; };
		class All { text = "All"; grass = 1; oldTrees = 1; newTrees = 1; other = 1; };
	};
	class DefaultSettings
	{
		text = "Normal";
		hdr = "Normal";
		fsaa = "Disabled";
		terrainQuality = "Normal";
	};
	class OverallSettings
	{
		class Low { text = "Low"; visibility = 1000; objectVisibility = 800; terrainQuality = "Low"; objectsQuality = "Low"; };
		class Normal { text = "Normal"; visibility = 1600; objectVisibility = 1200; terrainQuality = "Normal"; objectsQuality = "Normal"; };
	};
	class Benchmark { defaultResult = 1000; resultLimits[] = {500, 1500, 3000}; };
};

// Camera effects by name, one of each type: a flight read from a model's
// keyframes (0), a still camera (1), a still camera zooming with the
// distance (2), a chain of effects (3), none (4) and the object's own view
// (5, which the vehicles' screens use as "Internal").
class CfgCameraEffects
{
	class Array
	{
		class Flyby
		{
			type = 0;
			file = "structures\camera_flyby.p3d";
			duration = 6;
			scale = 1;
			spline = 1;
		};
		class Fixed
		{
			type = 1;
		};
		class Tracking
		{
			type = 2;
		};
		class Tour
		{
			type = 3;
			chain[] = {"Fixed", "Tracking", "Internal"};
		};
		class NoEffect
		{
			type = 4;
		};
		class Internal
		{
			type = 5;
		};
	};
};
