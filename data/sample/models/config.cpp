// The addon of the sample structures: the models built from the
// descriptions beside this file.
class CfgPatches
{
	class Structures
	{
		units[] = {};
		requiredAddons[] = {};
	};
};

// Where loot may lie in the sample buildings: the points of the small
// house's floor and the proxies on its shelf.
class cfgLootSpawns
{
	class Land_house_small
	{
		lootMax = 4;
		class Spawns
		{
			class Floor
			{
				lootMax = 2;
				locations[] = {{"loot_floor", 2}};
				lootCategory[] = {"tools"};
			};
			class Shelf
			{
				locations[] = {{"loot_shelf", 1}};
				lootCategory[] = {"food", "tools", "ammo"};
			};
		};
	};
};

// The attachment slots of the sample: each class declares one slot by its
// "Name"; the order gives the ids.
class CfgSlots
{
	class Slot_Headgear
	{
		name = "Headgear";
		priority = 20;
		selection = "headgear";
	};
	class Slot_Body
	{
		name = "Body";
		priority = 40;
		selection = "body";
	};
	class Slot_Back
	{
		name = "Back";
		priority = 30;
		selection = "back";
	};
	class Slot_Hips
	{
		name = "Hips";
		priority = 50;
		selection = "hips";
	};
	class Slot_Hands
	{
		name = "Hands";
		priority = 10;
	};
	class Slot_Feet
	{
		name = "Feet";
		priority = 60;
		selection = "feet";
	};
	class Slot_Magazine
	{
		name = "Magazine";
	};
	// The flashlight's battery.
	class Slot_BatteryD
	{
		name = "BatteryD";
		priority = 70;
	};
};

// How the slots show in an inventory: a member per slot name.
class CfgInventorySlots
{
	class Headgear
	{
		displayName = "Head";
		icon = "sample\slots\headgear";
		priority = 20;
	};
	class Body
	{
		displayName = "Body";
		icon = "sample\slots\body";
		priority = 40;
	};
	class Back
	{
		displayName = "Back";
		icon = "sample\slots\back";
		priority = 30;
	};
	class Hips
	{
		displayName = "Hips";
		icon = "sample\slots\hips";
		priority = 50;
	};
	class Hands
	{
		displayName = "Hands";
		icon = "sample\slots\hands";
		priority = 10;
	};
	class Feet
	{
		displayName = "Feet";
		icon = "sample\slots\feet";
		priority = 60;
	};
	class Magazine
	{
		displayName = "Magazine";
		icon = "sample\slots\magazine";
		priority = 70;
	};
};

// The small house the sample world places (its world file names this
// class for the model), whose loot places the economy reads out of the
// model's memory level.
class CfgVehicles
{
  // The sound source scripts make: the surf.
  class SampleSurfSource {
    scope = 1;
    sound = "SampleSurf";
  };
        // What every entity type of the sample starts from: the keys each
	// inventory entity type reads, at neutral values.
	class All
	{
		scope = 0;
		simulation = "";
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
	};
	class Land_house_small : All
	{
		scope = 1;
		simulation = "house";
		model = "structures\house_small";
		coefInside = 2;
		coefInsideHeur = 0.25;
		windSockExist = 0;
		// The ladder up the east wall, from its foot to its top.
		ladders[] = {{"ladder_bottom", "ladder_top"}};
		// The front door and the closet door; each moves its animation of
		// the same name.
		class Doors
		{
			class door
			{
				displayName = "Front door";
				component = "door";
				soundOpen = "";
				soundClose = "";
				animPeriod = 1;
				initPhase = 0;
				initOpened = 0;
			};
			class door2
			{
				displayName = "Closet door";
				component = "door2";
				soundOpen = "";
				soundClose = "";
				animPeriod = 1;
				initPhase = 0;
				initOpened = 0;
			};
		};
	};
	// A fuel depot: a small house whose fuel goes off when it is
	// destroyed, burning with a light and smoke and damaging what stands
	// near it.
	class SampleFuelDepot : Land_house_small
	{
		destrType = 1;
		secondaryExplosion = 400;
		class DestructionEffects
		{
			class Fire
			{
				simulation = "light";
				type = "SampleFireLight";
				position = "";
				intensity = 1;
				interval = 1;
				lifeTime = 2;
			};
			class Smoke
			{
				simulation = "particles";
				type = "SampleWreckSmoke";
				position = "";
				intensity = 1;
				interval = 1;
				lifeTime = 3;
			};
			class Remains
			{
				simulation = "destroy";
				type = "SampleWreckHide";
				position = "";
				intensity = 1;
				interval = 1;
				lifeTime = 1;
			};
			class Blast
			{
				simulation = "damageAround";
				type = "SampleFuelBlast";
				position = "";
				intensity = 1;
				interval = 1;
				lifeTime = 1;
			};
		};
	};
	// A small house that collapses when it is destroyed.
	class SampleShed : Land_house_small
	{
		destrType = 1;
	};
	// The base of the world objects the economy stores but never places.
	class HouseNoDestruct : All
	{
		scope = 0;
	};
	// The fire pit beside the house: lit and put out by players. It is
	// kept in the economy's containers file, so that it still burns after a
	// restart.
	class Land_fireplace : HouseNoDestruct
	{
		// Public: the economy keeps only public classes.
		scope = 2;
		simulation = "fire";
		model = "structures\fireplace";
		storageCategory = 7;
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	// The other structures of the world file that are houses to the
	// landscape: the bridge deck, the pond's bank and the wall. They carry
	// no loot.
	class Land_bridge_deck : All
	{
		scope = 1;
		simulation = "house";
		model = "structures\bridge_deck";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	class Land_pond : All
	{
		scope = 1;
		simulation = "house";
		model = "structures\pond";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	class Land_wall : All
	{
		scope = 1;
		simulation = "house";
		model = "structures\wall";
		coefInside = 1;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	// A cargo crate, 3 m long, that a truck or a script sets down: once it
	// has stood still for two seconds the navigation mesh is cut round it
	// (two posts along its length), so that the AI walks round a crate
	// left on a road, and the cut heals once it is carried off.
	class CargoCrate_Sample : All
	{
		scope = 2;
		simulation = "thing";
		model = "structures\cargo_crate";
		displayName = "Cargo crate";
		submerged = 0;
		submergeSpeed = 0;
		timetolive = 0;
		disappearAtContact = 0;
		airFriction2[] = {0, 0, 0};
		airFriction1[] = {0, 0, 0};
		airFriction0[] = {0, 0, 0};
		airRotation = 0;
		gravityFactor = 1;
		minHeight = 0;
		avgHeight = 0;
		maxHeight = 0;
		class ObstacleGenerator
		{
			carve = 1;
			timeToStationary = 2;
			moveThreshold = 0.5;
			class Shapes
			{
				class Cylindric
				{
					class Front
					{
						radius = 0.8;
						height = 1.4;
						center[] = {-0.75, 0};
					};
					class Back
					{
						radius = 0.8;
						height = 1.4;
						center[] = {0.75, 0};
					};
				};
			};
		};
	};

	// The items of the loot places: the base every item class comes from
	// (the economy counts the classes below it), a tool and a food.
	class InventoryBase : All
	{
		scope = 0;
		simulation = "inventoryitem";
		model = "";
		autoQuickbar = 0;
		// Stored in the economy's dynamic files.
		storageCategory = 1;
	};
	class Hammer : InventoryBase
	{
		scope = 2;
		model = "structures\hammer";
		displayName = "Claw hammer";
		lootCategory = "tools";
		// A swing strikes along the head's line of the model, between its
		// "MeleeRangeStart" and "MeleeRangeEnd" points.
		class Melee
		{
			range = 1.2;
			swingTime = 0.6;
			useCursor = 0;
			action = "MeleeHammer";
			// A blow deals what the sample round deals.
			ammo = "SampleBullet";
		};
	};
	class CannedBeans : InventoryBase
	{
		scope = 2;
		model = "structures\food_can";
		lootCategory = "food";
		stackedMax = 1;
		// What is left in the can survives a restart.
		storeVariables[] = {"quantity"};
	};
	// A hand grenade (drawn with the can's model): pulling its pin and
	// letting go of it lights a 4 s fuse; the spent grenade goes 10 s after
	// the blast.
	class SampleGrenade : InventoryBase
	{
		scope = 2;
		simulation = "handgrenade";
		model = "structures\food_can";
		displayName = "Sample grenade";
		ammoType = "SampleGrenadeAmmo";
		havePin = 1;
		fuseDelay = 4;
		timeToLive = 10;
		unpinAction = "";
		effectsSmoke = "";
		smokeColor[] = {0.5, 0.5, 0.5, 1};
	};
	// What opening a can of beans leaves (the recipe Recipe_OpenCan).
	class CannedBeans_Opened : InventoryBase
	{
		scope = 2;
		model = "structures\food_can";
		displayName = "Opened can of beans";
	};
	// A portable radio receiver with two stations of its own, powered by
	// the "power" of an attached battery and playing on in a bag.
	class Radio_Sample : InventoryBase
	{
		scope = 2;
		simulation = "itemradio";
		model = "structures\food_can";
		displayName = "Sample radio";
		attachments[] = {"BatteryD"};
		energyResources[] = {{"power", 0.01}};
		turnOffInCargo = 0;
		class Channels
		{
			class Morning
			{
				name = "Morning";
				url = "sample-stations/morning";
			};
			class Evening
			{
				name = "Evening";
				url = "sample-stations/evening";
			};
		};
	};
	// A backpack of four by three cells, worn in the back slot.
	class Backpack_Sample : InventoryBase
	{
		scope = 2;
		displayName = "Sample backpack";
		inventorySlot = "Back";
		itemSize[] = {3, 4};
		itemsCargoSize[] = {4, 3};
		// How often it was opened, kept in step on every client.
		synchronizedVariables[] = {"opened", 1};
	};
	// A flashlight drawing 0.05 units a second from the "power" of an
	// attached battery while it is on; without one it goes off.
	class Flashlight_Sample : InventoryBase
	{
		scope = 2;
		displayName = "Sample flashlight";
		attachments[] = {"BatteryD"};
		energyResources[] = {{"power", 0.05}};
	};
	// A megaphone, switched like a transmitter while its battery has power;
	// its reach and loudness are for a game client's voice chat.
	class Megaphone_Sample : InventoryBase
	{
		scope = 2;
		simulation = "itemmegaphone";
		displayName = "Sample megaphone";
		attachments[] = {"BatteryD"};
		energyResources[] = {{"power", 0.05}};
		range = 500;
		gain = 2;
	};
	// The battery: its script variable "power" is what the flashlight spends.
	class Battery_Sample : InventoryBase
	{
		scope = 2;
		displayName = "Sample battery";
		inventorySlot = "BatteryD";
	};
	// Garments: a jacket of three by two cells that makes its wearer easier
	// to see, and boots that halve the footstep noise.
	class Clothing_Base : InventoryBase
	{
		scope = 0;
		simulation = "clothing";
	};
	class Jacket_Sample : Clothing_Base
	{
		scope = 2;
		displayName = "Sample jacket";
		inventorySlot = "Body";
		itemSize[] = {3, 3};
		itemsCargoSize[] = {3, 2};
		visionMultiplier = 3;
		visionSizeMultiplier = 0.5;
	};
	class Boots_Sample : Clothing_Base
	{
		scope = 2;
		displayName = "Sample boots";
		inventorySlot = "Feet";
		itemSize[] = {2, 2};
		noiseMultiplier = 0.5;
	};
	// The survivor's body, the kind of class a stored character is loaded
	// as: the player character of the sample (SurvivorM_Sample, a scripted
	// survivor on the player graph) and the sample's other characters and
	// creatures wear it, each with its own simulation. No graph is named
	// here, so that a creature inherits none it would run on.
	class SurvivorBase : All
	{
		scope = 0;
		model = "structures\survivor_sample";
		vehicleClass = "Men";
		icon = "";
		// Destroyed as a man, so hits and explosions damage the survivor.
		destrType = 5;
		// What the survivor wears: a backpack and shoes.
		attachments[] = {"Back", "Feet"};
		// The character's type: perception, aiming and head limits, camera,
		// identity, sounds and conversation.
		isMan = 1;
		minGunElev = -60;
		maxGunElev = 60;
		minGunTurn = -90;
		maxGunTurn = 90;
		minGunTurnAI = -30;
		maxGunTurnAI = 30;
		class HeadLimits
		{
			initAngleY = 0;
			minAngleY = -90;
			maxAngleY = 90;
			initAngleX = 0;
			minAngleX = -60;
			maxAngleX = 60;
			minAngleZ = -30;
			maxAngleZ = 30;
			rotZRadius = 0.2;
		};
		minHeadTurnAI = -70;
		maxHeadTurnAI = 70;
		extCameraPosition[] = {0.3, 1.6, -2};
		extCameraSpeedBound[] = {1, 5};
		canHideBodies = 1;
		canDeactivateMines = 0;
		useInternalLODInVehicles = 0;
		lyingLimitSpeedHiding = 0.8;
		crouchProbabilityHiding = 0.3;
		lyingLimitSpeedCombat = 1.8;
		crouchProbabilityCombat = 0.4;
		lyingLimitSpeedStealth = 2;
		maxTurnAngularVelocity = 5;
		costTurnCoef = 0.2;
		hitSounds[] = {};
		vegetationSounds[] = {};
		woman = 0;
		genericNames = "Men";
		faceType = "Man";
		glassesEnabled = 0;
		identityTypes[] = {"Head"};
		boneHead = "head";
		boneHeadCutScene = "head";
		boneLEye = "";
		boneREye = "";
		boneLEyelidUp = "";
		boneREyelidUp = "";
		boneLEyelidDown = "";
		boneREyelidDown = "";
		boneLPupil = "";
		boneRPupil = "";
		class TalkTopics
		{
			greeting = "Sample_Greeting";
		};
		class SoundBreath {};
		class HitDamage {};
		// Its model bindings: the moves and their skeleton, memory points,
		// wounds, sections and the limb chains.
		moves = "CfgMovesHumanSample";
		weaponBone = "Weapon";
		triggerAnim = "";
		wounds[] = {};
		memoryPointPilot = "pilot";
		memoryPointLStep = "footstepl";
		memoryPointRStep = "footstepr";
		memoryPointAim = "aimpoint";
		memoryPointCameraTarget = "camera";
		memoryPointAimingAxis = "aiming_axis";
		memoryPointLeaningAxis = "leaning_axis";
		memoryPointHeadAxis = "head_axis";
		memoryPointHandGrenade = "granat";
		memoryPointCommonDamage = "damage";
		selectionHeadWound = "";
		selectionBodyWound = "";
		selectionLArmWound = "";
		selectionRArmWound = "";
		selectionLLegWound = "";
		selectionRLegWound = "";
		selectionPersonality = "";
		selectionHeadHide = "";
		leftArmToElbow[] = {"leftarm", 1};
		leftArmFromElbow[] = {"leftforearm", 1};
		leftHand[] = {"lefthand"};
		leftWrist = "lefthand";
		leftShoulder = "leftarm";
		leftArmPoints[] = {"l_shoulder", "l_elbow", "l_elbow_axis", "l_wrist"};
		rightArmToElbow[] = {"rightarm", 1};
		rightArmFromElbow[] = {"rightforearm", 1};
		rightHand[] = {"righthand"};
		rightWrist = "righthand";
		rightShoulder = "rightarm";
		rightArmPoints[] = {"r_shoulder", "r_elbow", "r_elbow_axis", "r_wrist"};
		leftLegToKnee[] = {"leftupleg", 1};
		leftLegFromKnee[] = {"leftleg", 1};
		leftFoot[] = {"leftfoot"};
		leftHeel = "leftfoot";
		leftHip = "leftupleg";
		leftLegPoints[] = {"l_hip", "l_knee", "l_knee_axis", "l_ankle"};
		rightLegToKnee[] = {"rightupleg", 1};
		rightLegFromKnee[] = {"rightleg", 1};
		rightFoot[] = {"rightfoot"};
		rightHeel = "rightfoot";
		rightHip = "rightupleg";
		rightLegPoints[] = {"r_hip", "r_knee", "r_knee_axis", "r_ankle"};
	};
	class SurvivorM_Sample: SurvivorBase
	{
		scope = 2;
		// Every player's character: the survivor on the player graph, its
		// right-hand proxy following the graph's right hand.
		simulation = "vornplayer";
		class ZRNAnimSys
		{
			graphName = "player.agr";
			startNode = "Player";
			defaultInstance = "Anims/human/player.asi";
			meshObject = "meshes/figure.xob";
		};
		class VornPlayer
		{
			class P3DAttachments
			{
				P3DProxies[] = {"righthand"};
				BoneNames[] = {"righthand"};
			};
			class CommandMoveDir {};
			class CommandLookAt {};
			// The native cameras the scripts register: the eyes, and over
			// the shoulder, further back as the view turns down.
			class CameraProfiles
			{
				class FirstPerson
				{
					cameraId = 0;
					localOffset[] = {0, 0, 0};
					globalOffset[] = {0, 1.6, 0.1};
					viewOffset[] = {0, 0, 0};
				};
				class ThirdPerson
				{
					cameraId = 1;
					angleDown = -70;
					angleUp = 70;
					localOffset[] = {0, 0, 0};
					globalOffset[] = {0, 1.5, 0};
					viewOffset[] = {0, 0, 0};
					distanceUDAngles[] = {-70, 0, 70};
					distanceUD[] = {1.5, 2.5, 3.5};
					offsetL[] = {-0.35, 0.1, 0};
					offsetR[] = {0.35, 0.1, 0};
					offsetLRTime = 0.3;
				};
			};
		};
	};
	// The survivor as a character type, on its skinned model.
	class SurvivorSoldier_Sample: SurvivorBase
	{
		scope = 1;
		simulation = "soldier";
		model = "structures\survivor_sample";
		// Its player walks it at up to 20 km/h, and sprints at twice that.
		maxSpeed = 20;
	};
	// The sample guard: the soldier as an AI unit with a formation machine,
	// which the server steps with the guard.
	class SurvivorGuard_Sample: SurvivorSoldier_Sample
	{
		fsmFormation = "structures\guard_formation.fsm";
	};
	// The survivor on the animation graph: the engine pack's player graph
	// poses it, its right-hand proxy follows the graph's right hand.
	class GraphSurvivor_Sample: SurvivorBase
	{
		scope = 1;
		simulation = "humantemp";
		model = "structures\survivor_sample";
		class ZRNAnimSys
		{
			graphName = "player.agr";
			startNode = "Player";
			defaultInstance = "Anims/human/player.asi";
			meshObject = "meshes/figure.xob";
		};
		class VornPlayer
		{
			class P3DAttachments
			{
				P3DProxies[] = {"righthand"};
				BoneNames[] = {"righthand"};
			};
		};
	};
	// The sample infected: a survivor's body driven by the agent AI's
	// template "SampleInfected", posed by the infected graph of the engine
	// pack, biting with the sample's melee hit.
	class ZombieM_Sample: SurvivorBase
	{
		scope = 2;
		simulation = "zombie";
		model = "structures\survivor_sample";
		vehicleClass = "Zombies";
		class AIAgentTemplate
		{
			name = "SampleInfected";
			teamName = "Infected";
			HeadLookBoneName = "head";
			class BehaviourHLZombie
			{
				damageToCrawl = 0.04;
				crawlProbability = 0.05;
				// Wanders, then keeps to its zone.
				class SlotCalm
				{
					class BehaviourZombieCalm
					{
						class WalkingMovement
						{
							maxSpeed = 1;
							optimalSpeed = 1;
							pathFilter = "Infected";
						};
						class CrawlingMovement
						{
							maxSpeed = 0.4;
							optimalSpeed = 0.4;
							pathFilter = "Infected";
						};
					};
				};
				// Walks towards what it noticed and looks around.
				class SlotAttracted
				{
					class BehaviourZombieCalm
					{
						isAttractMode = 1;
						class WalkingMovement
						{
							maxSpeed = 1.5;
							optimalSpeed = 1.5;
							pathFilter = "Infected";
						};
						class CrawlingMovement
						{
							maxSpeed = 0.4;
							optimalSpeed = 0.4;
							pathFilter = "Infected";
						};
					};
				};
				// Hunts what it saw or heard.
				class SlotAlerted
				{
					class BehaviourZombieAlerted
					{
						attackDistance = 1.6;
						class SearchingAroundMovement
						{
							maxSpeed = 1.5;
							optimalSpeed = 1.5;
							pathFilter = "Infected";
						};
						class SearchingPerceptMovement
						{
							maxSpeed = 3;
							optimalSpeed = 3;
							pathFilter = "Infected";
						};
						class ChaseToAttackMovement
						{
							maxSpeed = 5;
							optimalSpeed = 5;
							stopRadius = 1;
							pathFilter = "Infected";
						};
						class ChaseToAttackCrawlMovement
						{
							maxSpeed = 1;
							optimalSpeed = 1;
							stopRadius = 1;
							pathFilter = "Infected";
						};
					};
				};
				class AlertSystem
				{
					class Calm
					{
						maxAlertValue = 10;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class Attracted
					{
						maxAlertValue = 20;
						dropSpeed = 1;
						dropDelay = 10;
					};
					class Alerted
					{
						maxAlertValue = 30;
						dropSpeed = 0.5;
						dropDelay = 20;
					};
				};
			};
			class TargetSystemVXBase
			{
			};
		};
		class AnimSystem
		{
			meshObject = "meshes/figure.xob";
			animGraph = "Anims/infected/infected.ag";
		};
		// The noises of the graph's "Step" events.
		class StepNoises
		{
			class Walk
			{
				strength = 10;
				continuousRange = 20;
			};
			class Run
			{
				strength = 30;
				continuousRange = 40;
			};
		};
		DamageSphereAmmos[] = {"SampleMeleeHit"};
		class AttackActions
		{
			// A swing at whoever stands close in front. Its reach runs from
			// the head by (distance + 0.2) / tan(pitchAngle), and must end
			// between the target's feet and its chest: aimed down, it does
			// for a standing target, on the flat or a slope.
			class Swing
			{
				attackName = "swing";
				stanceName = "erect";
				moveAnimNames[] = {"idle", "walk"};
				distance = 1.2;
				minDistance = 0;
				time = 0.8;
				yawAngle = 0;
				pitchAngle = -55;
				attackWidth = 0.6;
				cooldown = 1.5;
				health = 0;
				repeatable = 1;
				ammoType = "SampleMeleeHit";
			};
			// A lunge from a run, once between two swings.
			class Lunge
			{
				attackName = "lunge";
				stanceName = "erect";
				moveAnimNames[] = {"run"};
				distance = 3.5;
				minDistance = 1.5;
				time = 1.2;
				yawAngle = 0;
				pitchAngle = -77;
				attackWidth = 0.8;
				cooldown = 3;
				health = 0.3;
				repeatable = 0;
				ammoType = "SampleMeleeHit";
			};
		};
	};
	// The sample deer: an animal on the engine pack's animal graph, which
	// its command controller drives from what its entity controller wants
	// (walk at 1.2 m/s, run at 7); the graph's root motion carries it. It
	// wears the survivor's body until it has a model of its own. A herd of
	// deer grazes and rests in the meadow west of the ridge (the terrain's
	// "HerdDeer", the mission's event "AnimalDeer"); what one deer sees,
	// hears or is hit by alerts the herd, which runs together to its zone
	// farthest from the threat.
	class Deer_Sample: SurvivorBase
	{
		scope = 2;
		simulation = "animal";
		model = "structures\survivor_sample";
		vehicleClass = "Animals";
		class ZRNAnimSys
		{
			graphName = "animal.agr";
			startNode = "Animal";
			defaultInstance = "Anims/animal/animal.asi";
			meshObject = "meshes/figure.xob";
		};
		class CommandInputController
		{
			movementSpeedMapping[] = {0, 1.2, 7};
			useSpeedMapping = 1;
			lookAtFilterTimeout = 0.2;
			lookAtFilterSpeed = 3.1415927;
		};
		class AIAgentTemplate
		{
			name = "SampleDeer";
			teamName = "Animals";
			HeadLookBoneName = "head";
			class BehaviourHLDeer
			{
				// What comes within 6 to 12 m unsettles a deer at once.
				instantAlertRangeMin = 6;
				instantAlertRangeMax = 12;
				instantAlertStrength = 8;
				class SlotCalmGrazing
				{
					class BehaviourGraze
					{
						grazeWeight = 20;
						walkWeight = 10;
						minLookWeight = 5;
						maxLookWeight = 5;
						grazeDuration = 6;
						walkDuration = 4;
						lookDuration = 3;
						class WalkingMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				class SlotCalmResting
				{
					class BehaviourCalm
					{
						class GrazeMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				class SlotCalmTravelling
				{
					class BehaviourCalm
					{
						travelWeight = 1;
						class TravelingMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				class SlotDrinking
				{
					class BehaviourCalm
					{
						drinkingWeight = 1;
						grazeOnSpotWeight = 0;
						grazeWalkingWeight = 0;
						restWeight = 0;
					};
				};
				// Uneasy: it looks and sniffs about.
				class SlotNonSpecificThreat
				{
					class BehaviourNonSpecificThreat
					{
						lookDuration = 2;
						sniffDuration = 2;
					};
				};
				// It turns to the threat and watches it.
				class SlotSpecificThreat
				{
					class BehaviourSpecificThreat
					{
						lookDuration = 2;
						walkDuration = 2;
						class WalkingMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				// Runs with the herd.
				class SlotAlerted
				{
					class BehaviourFleeFromTargets
					{
						class RunMovement
						{
							maxSpeed = 7;
							optimalSpeed = 7;
							pathFilter = "Animal";
						};
					};
				};
				class AlertSystem
				{
					class Calm
					{
						maxAlertValue = 10;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class NonSpecificThreat
					{
						maxAlertValue = 20;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class SpecificThreat
					{
						maxAlertValue = 30;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class Alerted
					{
						maxAlertValue = 40;
						dropSpeed = 1;
						dropDelay = 10;
					};
				};
			};
			class TargetSystemAmbientLife
			{
				visionRangeMin = 15;
				visionRangeMax = 35;
			};
		};
	};
	// The sample wolf: a pack animal on the engine pack's older animal
	// graph, wearing the survivor's body like the deer. A pack of wolves
	// rests in its den in the island's south and roams its hunting ground
	// beside it (the terrain's "HerdWolf", the mission's event
	// "AnimalWolf"); it is drawn to animals and players that come within
	// 40 m, hunts and besieges them, eats what it killed and flees once it
	// has lost two wolves. A wolf bites whatever person or animal comes
	// within 3 m: the graph's attack layer opens damage spheres at its head,
	// which the newer animation system's animals would not.
	class Wolf_Sample: SurvivorBase
	{
		scope = 2;
		simulation = "animal";
		model = "structures\survivor_sample";
		vehicleClass = "Animals";
		class AnimSystem
		{
			meshObject = "meshes/figure.xob";
			animGraph = "Anims/animal/animal.ag";
		};
		// The ammunition of the graph's bite.
		DamageSphereAmmos[] = {"SampleMeleeHit"};
		// The attacks the wolf's behaviours ask for, by the names whose
		// hashes they send: its own bite at whatever comes within reach
		// (high, level or low by the target's height over its eye), the
		// bite that ends a hunt's charge and the siege's bites. A client's
		// copy of the wolf plays only an attack its type lists.
		class AttackActions
		{
			class ProximityAttackMedium
			{
				attackName = "ProximityAttackMedium";
				moveAnimNames[] = {"walk", "run"};
				distance = 3;
				cooldown = 5;
				ammoType = "SampleMeleeHit";
			};
			class ProximityAttackHigh: ProximityAttackMedium
			{
				attackName = "ProximityAttackHigh";
			};
			class ProximityAttackLow: ProximityAttackMedium
			{
				attackName = "ProximityAttackLow";
			};
			class ChargingAttack: ProximityAttackMedium
			{
				attackName = "ChargingAttack";
				moveAnimNames[] = {"run"};
			};
			class AttackMedium: ProximityAttackMedium
			{
				attackName = "AttackMedium";
				distance = 5;
			};
			class AttackHigh: AttackMedium
			{
				attackName = "AttackHigh";
			};
			class AttackLow: AttackMedium
			{
				attackName = "AttackLow";
			};
		};
		class AIAgentTemplate
		{
			name = "SampleWolf";
			teamName = "Predators";
			HeadLookBoneName = "head";
			class BehaviourHLPredator
			{
				proximityAttackRange = 3;
				attackCooldown = 5;
				class SlotCalmResting
				{
					class BehaviourCalm
					{
						class GrazeMovement
						{
							maxSpeed = 1.5;
							optimalSpeed = 1.5;
							pathFilter = "Animal";
						};
					};
				};
				class SlotCalmTravelling
				{
					class BehaviourCalm
					{
						travelWeight = 1;
						class TravelingMovement
						{
							maxSpeed = 1.5;
							optimalSpeed = 1.5;
							pathFilter = "Animal";
						};
					};
				};
				// Drawn to prey: it trots towards it.
				class SlotAttracted
				{
					class BehaviourGoToTarget
					{
						class Movement
						{
							maxSpeed = 4;
							optimalSpeed = 4;
							pathFilter = "Animal";
						};
					};
				};
				class SlotEating
				{
					class BehaviourCalm
					{
						eatingWeight = 1;
						class GrazeMovement
						{
							maxSpeed = 1.5;
							optimalSpeed = 1.5;
							pathFilter = "Animal";
						};
					};
				};
				class SlotScared
				{
					class BehaviourGoToTarget
					{
						class Movement
						{
							maxSpeed = 9;
							optimalSpeed = 9;
							pathFilter = "Animal";
						};
					};
				};
				class SlotHunting
				{
					class BehaviourHunt
					{
						followingRadius = 10;
						attackRange = 3;
						class Movement
						{
							maxSpeed = 7;
							optimalSpeed = 6;
							pathFilter = "Animal";
						};
						class MovementAttack
						{
							maxSpeed = 9;
							optimalSpeed = 9;
							pathFilter = "Animal";
						};
					};
				};
				class SlotSiege
				{
					class BehaviourSiege
					{
						innerRadius = 4;
						outerRadius = 8;
						class Movement
						{
							maxSpeed = 3;
							optimalSpeed = 2;
							pathFilter = "Animal";
						};
						class InnerCircleMovement
						{
							maxSpeed = 2;
							optimalSpeed = 1.5;
							pathFilter = "Animal";
						};
						class AttackMovement
						{
							maxSpeed = 9;
							optimalSpeed = 9;
							pathFilter = "Animal";
						};
					};
				};
				class SlotFireplace
				{
					class BehaviourFireplace
					{
						radius = 20;
						class Movement
						{
							maxSpeed = 2;
							optimalSpeed = 1.5;
							pathFilter = "Animal";
						};
					};
				};
				class AlertSystem
				{
					class Calm
					{
						maxAlertValue = 10;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class Alerted
					{
						maxAlertValue = 20;
						dropSpeed = 1;
						dropDelay = 10;
					};
					class AlertedExtra
					{
						maxAlertValue = 30;
						dropSpeed = 1;
						dropDelay = 10;
					};
				};
			};
			class TargetSystemAmbientLife
			{
				visionRangeMin = 20;
				visionRangeMax = 40;
			};
		};
	};
	// The sample hen: ambient life above the harbour, placed by the AI
	// spawner's "AmbientHens". It walks and idles inside its zone and runs
	// from what it sees or hears, without leaving the zone. Like the deer it
	// wears the survivor's body on the animals' graph.
	class Hen_Sample: SurvivorBase
	{
		scope = 2;
		simulation = "animal";
		model = "structures\survivor_sample";
		vehicleClass = "Animals";
		class ZRNAnimSys
		{
			graphName = "animal.agr";
			startNode = "Animal";
			defaultInstance = "Anims/animal/animal.asi";
			meshObject = "meshes/figure.xob";
		};
		class CommandInputController
		{
			movementSpeedMapping[] = {0, 1.2, 7};
			useSpeedMapping = 1;
			lookAtFilterTimeout = 0.2;
			lookAtFilterSpeed = 3.1415927;
		};
		class AIAgentTemplate
		{
			name = "SampleHen";
			teamName = "Animals";
			HeadLookBoneName = "head";
			class BehaviourHLAmbientLife
			{
				agentPathLength = 10;
				agentPathUpdateDelta = 3;
				agentPathMinLength = 1;
				// Pecks about and walks a little.
				class SlotCalm
				{
					class BehaviourAmbientLifeCalm
					{
						walkingDurationMin = 4;
						walkingDurationMax = 8;
						class WalkingMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				// Uneasy: walks more than it idles.
				class SlotNonSpecificThreat
				{
					class BehaviourAmbientLifeCalm
					{
						walkWeight = 60;
						idle1Weight = 20;
						idle2Weight = 20;
						idle3Weight = 0;
						class WalkingMovement
						{
							maxSpeed = 1.2;
							optimalSpeed = 1.2;
							pathFilter = "Animal";
						};
					};
				};
				// Runs from the threat.
				class SlotAlerted
				{
					class BehaviourFleeFromTargets
					{
						class RunMovement
						{
							maxSpeed = 7;
							optimalSpeed = 7;
							pathFilter = "Animal";
						};
					};
				};
				class AlertSystem
				{
					class Calm
					{
						maxAlertValue = 10;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class NonSpecificThreat
					{
						maxAlertValue = 20;
						dropSpeed = 1;
						dropDelay = 5;
					};
					class Alerted
					{
						maxAlertValue = 30;
						dropSpeed = 1;
						dropDelay = 10;
					};
				};
			};
			class TargetSystemAmbientLife
			{
				visionRangeMin = 15;
				visionRangeMax = 40;
			};
		};
	};
	// A radio mast of 800 m range, switched and tuned by the demo mission.
	class Transmitter_Sample : All
	{
		scope = 2;
		simulation = "statictransmitter";
		model = "";
		range = 800;
	};
	// The village church: its bells strike the hours and the quarters.
	class Land_church : All
	{
		scope = 1;
		simulation = "church";
		model = "structures\church";
		coefInside = 2;
		coefInsideHeur = 0.25;
		windSockExist = 0;
	};
	// A flag pole: the demo mission hangs a flag on it; its cloth flag is
	// the proxy "flag_cloth" of its model.
	class FlagCarrier_Sample : All
	{
		scope = 2;
		simulation = "flagcarrier";
		model = "structures\flag_pole";
		memoryPointSupply = "supply";
	};
	// An invisible vehicle: no model, no actions, no crew places.
	class Invisible_Sample : All
	{
		scope = 2;
		simulation = "invisible";
		model = "";
	};
	// The sample mine as a script lays it with createMine: the class names
	// the ammunition whose projectile lies where the mine is laid.
	class Mine_Sample : All
	{
		scope = 1;
		simulation = "invisible";
		model = "";
		ammo = "SampleMineAmmo";
	};
	// The camera a cutscene script makes with camCreate: no model, moved
	// only by its commits.
	class Camera : All
	{
		scope = 1;
		simulation = "camera";
		model = "";
	};
	// The economy's root of the cars: they are stored in its vehicles file.
	class Car_VX : All
	{
		scope = 0;
		storageCategory = 5;
	};
	// The sample car: a driver and one passenger, a manual gearbox of four
	// forward gears, headlights and brake lights. It has no battery or
	// engine-belt slot and draws no electric power, so nothing but its fuel
	// stops its engine; its fluids do not leak.
	class Car_Sample : Car_VX
	{
		scope = 2;
		simulation = "car";
		model = "structures\car_sample";
		displayName = "Sample car";
		armor = 200;
		// A destroyed car keeps its wreck, which smokes from the engine.
		destrType = 2;
		maxSpeed = 120;
		fuelCapacity = 50;
		fuelConsumptionRate = 0.01;
		fuelRateFullThrust = 0.05;
		fuelRateExtraLoad = 0;
		fuelRateHighSpeed = 0;
		fuelRateTankDamage = 0;
		getInRadius = 3;
		hasDriver = 1;
		driverForceOptics = 0;
		crewVulnerable = 1;
		driverFreelook = 1;
		crew = "";
		driverAction = "ManActDriver";
		driverInAction = "ManActDriver";
		getInAction = "GetInLow";
		getOutAction = "GetOutLow";
		// The driver plays his get-in, then his seat's move, and his
		// get-out before he stands beside the car.
		preciseGetInOut = 1;
		wheelCircumference = 2.2;
		transportSoldier = 1;
		// A wrecked car puts its living crew out.
		driverCanEject = 1;
		cargoCanEject = 1;
		cargoPreciseGetInOut[] = {0};
		cargoProxyIndexes[] = {1};
		cargoAction[] = {"ManActCargo"};
		cargoGetInAction[] = {"GetInLow"};
		cargoGetOutAction[] = {"GetOutLow"};
		driverCompartments = 1;
		cargoCompartments[] = {1};
		hideProxyInCombat = 0;
		forceHideDriver = 0;
		insideSoundCoef = 0.5;
		outsideSoundFilter = 0;
		occludeSoundsWhenIn = 0;
		obstructSoundsWhenIn = 0;
		driverOpticsColor[] = {1, 1, 1, 1};
		class ViewCargo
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
		class ViewOptics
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
		class Sounds {};
		class SoundEvents {};
		extCameraPosition[] = {0, 2, -8};
		viewDriverShadow = 0;
		viewDriverShadowDiff = 0;
		viewDriverShadowAmb = 0;
		viewCargoShadow = 0;
		viewCargoShadowDiff = 0;
		viewCargoShadowAmb = 0;
		ejectDeadDriver = 0;
		ejectDeadCargo = 0;
		hideWeaponsDriver = 1;
		hideWeaponsCargo = 1;
		driverLeftHandAnimName = "";
		driverRightHandAnimName = "";
		driverLeftLegAnimName = "";
		driverRightLegAnimName = "";
		class Turrets {};
		engineVitalParts[] = {};
		electricalVitalParts[] = {};
		memoryPointsGetInDriver = "pos_driver";
		memoryPointsGetInDriverDir = "pos_driver_dir";
		memoryPointsGetInCargo = "pos_cargo";
		memoryPointsGetInCargoDir = "pos_cargo_dir";
		memoryPointsGetInCoDriver = "";
		memoryPointsGetInCoDriverDir = "";
		cargoIsCoDriver[] = {0};
		driverOpticsModel = "";
		selectionDashboard = "";
		selectionLightFrontL = "light_left";
		selectionLightFrontR = "light_right";
		class Reflectors
		{
			class LightLeft
			{
				color[] = {0.9, 0.8, 0.8, 1};
				ambient[] = {0.1, 0.1, 0.1, 1};
				position = "light_left_pos";
				direction = "light_left_dir";
				selection = "light_left";
				radius = 40;
				angle = 90;
				brightness = 1;
			};
			class LightRight : LightLeft
			{
				position = "light_right_pos";
				direction = "light_right_dir";
				selection = "light_right";
			};
		};
		aggregateReflectors[] = {{"LightLeft", "LightRight"}};
		class HitPoints
		{
			class HitEngine
			{
				armor = 1;
				material = -1;
				name = "engine";
				passThrough = 1;
			};
			class HitFuel : HitEngine
			{
				name = "fuel";
			};
			class HitWheel_1_1 : HitEngine
			{
				name = "wheel_1_1";
				passThrough = 0;
			};
			class HitWheel_1_2 : HitWheel_1_1
			{
				name = "wheel_1_2";
			};
			class HitWheel_2_1 : HitWheel_1_1
			{
				name = "wheel_2_1";
			};
			class HitWheel_2_2 : HitWheel_1_1
			{
				name = "wheel_2_2";
			};
			class HitLeftLight : HitWheel_1_1
			{
				name = "light_left";
			};
			class HitRightLight : HitWheel_1_1
			{
				name = "light_right";
			};
		};

		// The land vehicle's engine, fluids and electric system.
		canFloat = 0;
		defaultThrust = 0.7;
		gentleThrust = 0.4;
		rpmMin = 800;
		rpmMax = 5500;
		brakeFluidCapacity = 1;
		oilCapacity = 4;
		coolantCapacity = 6;
		leftDustEffect = "";
		rightDustEffect = "";
		leftWaterEffect = "";
		rightWaterEffect = "";
		tracksSpeed = 0;
		electricPowerResName = "power";
		electricConsumptionIgnition = 0;
		electricConsumptionEngine = 0;
		electricConsumptionLights = 0;
		electricOutputEngine = 0;
		selectionBrakeLights = "brake_lights";
		class Exhausts
		{
			class Exhaust1
			{
				position = "exhaust_pos";
				direction = "exhaust_dir";
				effect = "";
			};
		};

		// The car's body, suspension, tyres and steering.
		centerOfMassVerticalOffset = 0;
		wheelRimRadius = 0.25;
		wheelFrictionFront = 1;
		wheelFrictionBack = 1;
		wheelRimFrictionFront = 0.4;
		wheelRimFrictionBack = 0.4;
		class anisotropicFriction
		{
			longitudinalFront[] = {0, 1, 60, 0.9, 150, 0.8};
			longitudinalBack[] = {0, 1, 60, 0.9, 150, 0.8};
			lateralFront[] = {0, 1, 60, 0.85, 150, 0.7};
			lateralBack[] = {0, 1, 60, 0.85, 150, 0.7};
			rimLongFront[] = {0, 0.4};
			rimLongBack[] = {0, 0.4};
			rimLatFront[] = {0, 0.3};
			rimLatBack[] = {0, 0.3};
		};
		forceRatioFront = 0;
		forceRatioBack = 1;
		brakeForceMax = 4000;
		brakeRatioFront = 0.6;
		brakeRatioBack = 0.4;
		throttleProportionalGain = 40;
		throttleIntegralCoeff = 1;
		throttleDerivativeCoeff = 0;
		steeringAngleMax = 35;
		turnIncreaseSpeed[] = {0, 70, 40, 45, 100, 20};
		turnDecreaseSpeed[] = {0, 100, 40, 70, 100, 40};
		turnCenteringSpeed[] = {0, 0, 20, 60, 100, 90};
		suspensionRestLength = 0.25;
		maxSuspensionTravel = 15;
		suspensionStiffness = 30;
		suspensionCompression = 0.3;
		suspensionDamping = 0.5;
		maxSuspensionForce = 50000;
		wheelDamageInfluence[] = {0, 0, 1, 0.5};
		class ManualTransmission
		{
			finalGearRatios[] = {-36, 20.7, 12.1, 8.07, 5.58};
			rpmRange[] = {800, 5500};
			speedRanges[] = {{0, 20}, {0, 35}, {20, 60}, {40, 90}, {60, 130}};
			timeToCoupleClutch = 0.3;
			timeToUncoupleClutch = 0.2;
		};
		class dammageHalf {};
		class dammageFull {};
		// The sample car carries no number plate: its model has no plate
		// selection.
		class PlateInfos
		{
			name = "";
			color[] = {0, 0, 0, 1};
		};
	};

	// A heavy truck: the sample car's body at ten times its mass (12 t), on
	// springs ten times as strong. Parked beside a mine it sets it off.
	class Truck_Sample : Car_Sample
	{
		model = "structures\truck_sample";
		displayName = "Sample truck";
		suspensionStiffness = 300;
		maxSuspensionForce = 500000;
	};

	// The sample car with a gunner's turret where its passenger sits: the
	// turret takes the passenger's seat proxy and get-in point, and holds
	// no weapon.
	class TurretCar_Sample : Car_Sample
	{
		displayName = "Sample turret car";
		transportSoldier = 0;
		cargoPreciseGetInOut[] = {};
		cargoProxyIndexes[] = {};
		cargoAction[] = {};
		cargoGetInAction[] = {};
		cargoGetOutAction[] = {};
		cargoCompartments[] = {};
		cargoIsCoDriver[] = {};
		memoryPointsGetInCargo = "";
		memoryPointsGetInCargoDir = "";
		class Turrets
		{
			class MainTurret
			{
				minElev = -10;
				maxElev = 30;
				maxHorizontalRotSpeed = 1;
				maxVerticalRotSpeed = 1;
				minTurn = -360;
				maxTurn = 360;
				soundServo[] = {"", 1, 1};
				animationSourceBody = "mainTurret";
				animationSourceGun = "mainGun";
				animationSourceHatch = "hatchGunner";
				proxyType = 3;
				proxyIndex = 1;
				lockWhenDriverOut = 0;
				lockWhenVehicleSpeed = 0;
				isCopilot = 0;
				gunnerName = "gunner";
				gunnerAction = "ManActCargo";
				gunnerInAction = "ManActCargo";
				gunnerGetInAction = "GetInLow";
				gunnerGetOutAction = "GetOutLow";
				gunnerOpticsColor[] = {1, 1, 1, 1};
				gunnerOutOpticsColor[] = {1, 1, 1, 1};
				canEject = 1;
				class ViewOptics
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
				class ViewGunner : ViewOptics {};
				startEngine = 0;
				outGunnerMayFire = 0;
				gunnerOutFireAlsoInInternalCamera = 0;
				inGunnerMayFire = 1;
				gunnerFireAlsoInInternalCamera = 0;
				gunnerForceOptics = 0;
				gunnerOpticsShowCursor = 0;
				gunnerOutForceOptics = 0;
				gunnerOutOpticsShowCursor = 0;
				castGunnerShadow = 0;
				viewGunnerShadow = 0;
				viewGunnerShadowDiff = 0;
				viewGunnerShadowAmb = 0;
				ejectDeadGunner = 0;
				hideWeaponsGunner = 1;
				forceHideGunner = 0;
				canHideGunner = 0;
				viewGunnerInExternal = 0;
				gunnerUsesPilotView = 0;
				gunnerCompartments = 1;
				stabilizedInAxes = 0;
				gunnerOpticsEffect[] = {};
				gunnerOutOpticsEffect[] = {};
				turretFollowFreeLook = 0;
				// What a gun with a ballistics computer corrects for.
				discreteDistance[] = {300};
				discreteDistanceInitIndex = 0;
				class Turrets {};
				weapons[] = {};
				magazines[] = {};
				primaryGunner = 1;
				primaryObserver = 0;
				hasGunner = 1;
				commanding = 1;
				body = "";
				gun = "";
				gunBeg = "";
				gunEnd = "";
				missileBeg = "";
				missileEnd = "";
				memoryPointGunnerOptics = "";
				memoryPointGunnerOutOptics = "";
				memoryPointsGetInGunner = "pos_cargo";
				memoryPointsGetInGunnerDir = "pos_cargo_dir";
				gunnerLeftHandAnimName = "";
				gunnerRightHandAnimName = "";
				gunnerLeftLegAnimName = "";
				gunnerRightLegAnimName = "";
				preciseGetInOut = 0;
				gunnerOpticsModel = "";
				gunnerOutOpticsModel = "";
			};
		};
	};

	// The sample boat: a light open boat with a driver and one passenger,
	// two engines steered apart, no lights. It floats on the sea, grounds
	// on the beach and sinks when destroyed.
	class Boat_Sample : Car_Sample
	{
		simulation = "ship";
		model = "structures\boat_sample";
		displayName = "Sample boat";
		maxSpeed = 40;
		canFloat = 1;
		leftEngineEffect = "";
		rightEngineEffect = "";
		pointPilot = "pilot";
		pointCommander = "";
		memoryPointsLeftEngineEffect = "engine_left";
		memoryPointsRightEngineEffect = "engine_right";
		selectionBrakeLights = "";
		selectionLightFrontL = "";
		selectionLightFrontR = "";
		class Reflectors {};
		aggregateReflectors[] = {};
		class Exhausts {};
		class HitPoints
		{
			class HitEngine
			{
				armor = 1;
				material = -1;
				name = "engine";
				passThrough = 1;
			};
			class HitFuel : HitEngine
			{
				name = "fuel";
			};
		};
	};
	// The aircraft: their common base class and the sample airplane, a
	// pilot's seat on a light airplane that flies at up to 300 km/h.
	class Air : All
	{
		scope = 0;
	};
	class Plane : Air
	{
		scope = 0;
	};
	class Helicopter : Air
	{
		scope = 0;
	};
	class Airplane_Sample : Plane
	{
		scope = 2;
		simulation = "airplane";
		model = "structures\airplane_sample";
		displayName = "Sample airplane";
		maxSpeed = 300;
		armor = 60;
		fuelCapacity = 50;
		fuelConsumptionRate = 0.01;
		fuelRateFullThrust = 0.05;
		fuelRateExtraLoad = 0;
		fuelRateHighSpeed = 0;
		fuelRateTankDamage = 0;
		getInRadius = 3;
		hasDriver = 1;
		driverForceOptics = 0;
		crewVulnerable = 1;
		driverFreelook = 1;
		crew = "";
		driverAction = "ManActDriver";
		driverInAction = "ManActDriver";
		getInAction = "GetInLow";
		getOutAction = "GetOutLow";
		preciseGetInOut = 0;
		wheelCircumference = 2.2;
		transportSoldier = 0;
		driverCanEject = 1;
		cargoCanEject = 1;
		cargoPreciseGetInOut[] = {};
		cargoProxyIndexes[] = {};
		cargoAction[] = {};
		cargoGetInAction[] = {};
		cargoGetOutAction[] = {};
		driverCompartments = 1;
		cargoCompartments[] = {};
		hideProxyInCombat = 0;
		forceHideDriver = 0;
		insideSoundCoef = 0.5;
		outsideSoundFilter = 0;
		occludeSoundsWhenIn = 0;
		obstructSoundsWhenIn = 0;
		driverOpticsColor[] = {1, 1, 1, 1};
		class ViewCargo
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
		class ViewOptics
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
		class Sounds {};
		class SoundEvents {};
		extCameraPosition[] = {0, 2, -8};
		viewDriverShadow = 0;
		viewDriverShadowDiff = 0;
		viewDriverShadowAmb = 0;
		viewCargoShadow = 0;
		viewCargoShadowDiff = 0;
		viewCargoShadowAmb = 0;
		ejectDeadDriver = 0;
		ejectDeadCargo = 0;
		hideWeaponsDriver = 1;
		hideWeaponsCargo = 1;
		driverLeftHandAnimName = "";
		driverRightHandAnimName = "";
		driverLeftLegAnimName = "";
		driverRightLegAnimName = "";
		class Turrets {};
		engineVitalParts[] = {};
		electricalVitalParts[] = {};
		memoryPointsGetInDriver = "pos_driver";
		memoryPointsGetInDriverDir = "pos_driver_dir";
		memoryPointsGetInCargo = "";
		memoryPointsGetInCargoDir = "";
		memoryPointsGetInCoDriver = "";
		memoryPointsGetInCoDriverDir = "";
		cargoIsCoDriver[] = {};
		driverOpticsModel = "";
		selectionDashboard = "";
		selectionLightFrontL = "";
		selectionLightFrontR = "";
		class Reflectors {};
		aggregateReflectors[] = {};
		class HitPoints
		{
			class HitHull
			{
				armor = 1;
				material = -1;
				name = "hull";
				passThrough = 1;
			};
		};

		// The airplane's own keys: a light single-engine airplane with
		// retracting gear and flaps, no guns and no ejection seat.
		gunAimDown = 0;
		minGunElev = -10;
		maxGunElev = 10;
		minGunTurn = -5;
		maxGunTurn = 5;
		gearRetracting = 1;
		cabinOpening = 0;
		vtol = 0;
		lightOnGear = 0;
		gearDownTime = 3;
		gearUpTime = 2;
		leftDustEffect = "";
		rightDustEffect = "";
		damageEffect = "";
		dustEffect = "";
		waterEffect = "";
		envelope[] = {0.0, 0.2, 0.9, 2.1, 2.5, 3.3, 3.5, 3.6, 3.8, 3.8, 3.5};
		aileronSensitivity = 1;
		elevatorSensitivity = 1;
		wheelSteeringSensitivity = 1;
		landingSpeed = 0;
		flapsFrictionCoef = 0.5;
		flaps = 1;
		airBrake = 0;
		landingAoa = 0.17;
		ejectDamageLimit = 0.6;
		ejectSpeed[] = {0, 0, 0};
		memoryPointGun = "gun";
		memoryPointLDust = "dust_left";
		memoryPointRDust = "dust_right";
	};
	// The sample helicopter: a pilot's seat in a light helicopter that flies
	// at up to 250 km/h.
	class Helicopter_Sample : Helicopter
	{
		scope = 2;
		simulation = "helicopter";
		model = "structures\helicopter_sample";
		displayName = "Sample helicopter";
		maxSpeed = 250;
		armor = 40;
		fuelCapacity = 50;
		fuelConsumptionRate = 0.01;
		fuelRateFullThrust = 0.05;
		fuelRateExtraLoad = 0;
		fuelRateHighSpeed = 0;
		fuelRateTankDamage = 0;
		getInRadius = 3;
		hasDriver = 1;
		driverForceOptics = 0;
		crewVulnerable = 1;
		driverFreelook = 1;
		crew = "";
		driverAction = "ManActDriver";
		driverInAction = "ManActDriver";
		getInAction = "GetInLow";
		getOutAction = "GetOutLow";
		preciseGetInOut = 0;
		wheelCircumference = 2.2;
		transportSoldier = 0;
		driverCanEject = 1;
		cargoCanEject = 1;
		cargoPreciseGetInOut[] = {};
		cargoProxyIndexes[] = {};
		cargoAction[] = {};
		cargoGetInAction[] = {};
		cargoGetOutAction[] = {};
		driverCompartments = 1;
		cargoCompartments[] = {};
		hideProxyInCombat = 0;
		forceHideDriver = 0;
		insideSoundCoef = 0.5;
		outsideSoundFilter = 0;
		occludeSoundsWhenIn = 0;
		obstructSoundsWhenIn = 0;
		driverOpticsColor[] = {1, 1, 1, 1};
		class ViewCargo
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
		class ViewOptics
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
		class Sounds {};
		class SoundEvents {};
		extCameraPosition[] = {0, 2, -8};
		viewDriverShadow = 0;
		viewDriverShadowDiff = 0;
		viewDriverShadowAmb = 0;
		viewCargoShadow = 0;
		viewCargoShadowDiff = 0;
		viewCargoShadowAmb = 0;
		ejectDeadDriver = 0;
		ejectDeadCargo = 0;
		hideWeaponsDriver = 1;
		hideWeaponsCargo = 1;
		driverLeftHandAnimName = "";
		driverRightHandAnimName = "";
		driverLeftLegAnimName = "";
		driverRightLegAnimName = "";
		class Turrets {};
		engineVitalParts[] = {};
		electricalVitalParts[] = {};
		memoryPointsGetInDriver = "pos_driver";
		memoryPointsGetInDriverDir = "pos_driver_dir";
		memoryPointsGetInCargo = "";
		memoryPointsGetInCargoDir = "";
		memoryPointsGetInCoDriver = "";
		memoryPointsGetInCoDriverDir = "";
		cargoIsCoDriver[] = {};
		driverOpticsModel = "";
		selectionDashboard = "";
		selectionLightFrontL = "";
		selectionLightFrontR = "";
		class Reflectors {};
		aggregateReflectors[] = {};
		class HitPoints
		{
			class HitHull
			{
				armor = 1;
				material = -1;
				name = "hull";
				passThrough = 1;
			};
			class HitEngine : HitHull
			{
				name = "engine";
			};
			class HitHRotor : HitHull
			{
				name = "hrotor";
				passThrough = 0;
			};
			class HitVRotor : HitHull
			{
				name = "vrotor";
				passThrough = 0;
			};
		};

		// The helicopter's own keys: a light helicopter with a skid gear,
		// no guns and no effects.
		gearRetracting = 0;
		gearDownTime = 0;
		gearUpTime = 0;
		enableSweep = 0;
		mainRotorSpeed = 1;
		backRotorSpeed = 3;
		minMainRotorDive = 0;
		maxMainRotorDive = 0;
		neutralMainRotorDive = 0;
		minBackRotorDive = 0;
		maxBackRotorDive = 0;
		neutralBackRotorDive = 0;
		dustEffect = "";
		waterEffect = "";
		damageEffect = "";
		envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5};
		memoryPointGun = "gun";
		memoryPointPilot = "pilot";
		selectionHRotorStill = "mainrotor_still";
		selectionHRotorMove = "mainrotor_move";
		selectionVRotorStill = "backrotor_still";
		selectionVRotorMove = "backrotor_move";
	};
	// The sample sea gull: a bird that wanders 5 to 40 m above the ground or
	// the sea, flies at up to 10 m/s and can be shot.
	class SeaGull_Sample : All
	{
		scope = 2;
		simulation = "seagull";
		model = "structures\seagull_sample";
		displayName = "Sample sea gull";
		minHeight = 5;
		avgHeight = 15;
		maxHeight = 40;
		maxSpeed = 10;
		minSpeed = 2;
		straightDistance = 100;
		acceleration = 1;
		turning = 1;
		airFriction2[] = {2, 6, 0.4};
		airFriction1[] = {20, 60, 2};
		airFriction0[] = {1, 1, 1};
		canBeShot = 1;
		singSound[] = {"", 1, 1, 100};
		flySound[] = {"", 1, 1, 50};
	};
	// The sample parachutes, one per side: a passenger under a canopy that
	// opens as he falls, no steering. They take the sample helicopter's
	// crew keys; a unit let out of an aircraft in flight gets his side's.
	class ParachuteBase : Helicopter_Sample
	{
		scope = 1;
		simulation = "parachute";
		model = "structures\parachute_sample";
		displayName = "Sample parachute";
		maxSpeed = 30;
		armor = 2;
		fuelCapacity = 0;
		getInRadius = 1;
		driverCanEject = 0;
		cargoCanEject = 0;
		memoryPointPilot = "pilot";
		animationOpen = "";
		animationDrop = "";
		class HitPoints {};
	};
	class ParachuteWest : ParachuteBase
	{
		scope = 2;
	};
	class ParachuteEast : ParachuteBase
	{
		scope = 2;
	};
	class ParachuteG : ParachuteBase
	{
		scope = 2;
	};
	class ParachuteC : ParachuteBase
	{
		scope = 2;
	};
	// The sample motorbike: a rider and a pillion on two wheels, no lights.
	// It stands on its stand while nobody rides it, leans into its turns
	// and falls to its side when its rider leaves it rolling.
	class Motorcycle_Sample : Car_Sample
	{
		simulation = "motorcycle";
		model = "structures\motorcycle_sample";
		displayName = "Sample motorbike";
		maxSpeed = 110;
		fuelCapacity = 12;
		wheelCircumference = 2;
		gearBox[] = {-8, 0, 10, 7, 5, 4};
		turnCoef = 1;
		terrainCoef = 1;
		isBicycle = 0;
		damperSize = 0.1;
		damperForce = 2;
		damperDamping = 1;
		pointPilot = "pilot";
		pointCommander = "";
		selectionBrakeLights = "";
		selectionLightFrontL = "";
		selectionLightFrontR = "";
		class Reflectors {};
		aggregateReflectors[] = {};
		class Exhausts {};
		class HitPoints
		{
			class HitEngine
			{
				armor = 1;
				material = -1;
				name = "engine";
				passThrough = 1;
			};
			class HitFuel : HitEngine
			{
				name = "fuel";
			};
			class HitBody : HitEngine
			{
				name = "body";
			};
			class HitFWheel : HitEngine
			{
				name = "wheel_front";
				passThrough = 0;
			};
			class HitBWheel : HitFWheel
			{
				name = "wheel_back";
			};
			class HitRGlass : HitFWheel
			{
				name = "glass_right";
			};
			class HitLGlass : HitFWheel
			{
				name = "glass_left";
			};
		};
	};
	// The sample bicycle: the motorbike's body pedalled, without fuel.
	class Bicycle_Sample : Motorcycle_Sample
	{
		displayName = "Sample bicycle";
		maxSpeed = 30;
		isBicycle = 1;
	};
	// The sample tank: the turret car's body and seats on two tracks. Its
	// gearbox turns the speed (over its top speed of 60 km/h) into the
	// engine's share of its full rpm; it floats on no water.
	class Tank_Sample : TurretCar_Sample
	{
		simulation = "tank";
		displayName = "Sample tank";
		maxSpeed = 60;
		gearBox[] = {-8, 0, 10, 6, 4.5, 3};
		gunnerHasFlares = 0;
		fireDustEffect = "";
		turnCoef = 1;
		memoryPointCargoLight = "";
		class CargoLight
		{
			color[] = {0, 0, 0, 0};
			ambient[] = {0, 0, 0, 0};
			radius = 0;
		};
	};
};

// The lamp posts by the road: lit at night (AUTO), dark once the bulb or
// the post is broken.
// Crafting: a can of beans opened with a hammer, which is kept.
class CfgRecipes
{
	class Recipe_OpenCan
	{
		name = "Open %material1 with %tool1";
		material[] = {"CannedBeans"};
		tools[] = {"Hammer"};
		results[] = {"CannedBeans_Opened"};
	};
};

// The bells of churches; the surf the sample world's sound source plays
// along the quay, a sentence now and then.
class CfgSFX
{
	class Church
	{
		smallBell[] = {"sound\church_small", 1, 1, 400};
		largeBell[] = {"sound\church_large", 1, 1, 900};
	};
        class SampleSurf {
          empty[] = {"", 0, 0, 0, 0, 5, 10, 20};
          surf[] = {"structures\voice\hello.wav", 1, 1, 100, 1, 5, 10, 20};
          sounds[] = {"surf"};
        };
};

// The sounds scripts put on objects: a two-second greeting with its title.
class CfgSounds {
  class SampleGreeting {
    name = "Greeting";
    sound[] = {"structures\voice\greeting.wav", 1, 1, 100};
    titles[] = {0, "Hello there."};
  };
};

// The cloth of flags: 8 by 5 points.
class CfgCloth
{
	class flag
	{
		colPoints = 8;
		rowPoints = 5;
		stepSize = 0.02;
		stretchCoef = 40;
		fricCoef = 0.5;
		windCoef = 0.3;
		gravCoef = 1;
	};
};

class CfgNonAIVehicles
{
	// The car's seats: its model's proxies of these names place the
	// driver and the passenger.
	class Proxydriverseat
	{
		scope = 1;
		simulation = "proxycrew";
		model = "";
		crewPosition = 0;
	};
	class Proxycargoseat
	{
		scope = 1;
		simulation = "proxycrew";
		model = "";
		crewPosition = 3;
	};
	// The cloth flag a flag pole's proxy shows.
	class Proxyflag_cloth
	{
		scope = 1;
		simulation = "flag";
		model = "structures\flag_cloth";
		selectionFabric = "fabric";
	};
	class Land_street_lamp
	{
		scope = 2;
		simulation = "streetlamp";
		model = "structures\street_lamp";
		armor = 20;
		radius = 30;
		colorDiffuse[] = {0.9, 0.8, 0.6};
		colorAmbient[] = {0.09, 0.08, 0.06};
		class HitPoints
		{
			class HitBulb
			{
				armor = 0.1;
				material = -1;
				name = "bulb";
				passThrough = 0;
			};
		};
	};
};

// The moves of the sample human: standing, walking, running and crouching
// (crouch only through stand), a terminal death, and the salute played by
// the gesture layer. Animations are built from data/sample/anims/.
class CfgMovesHumanSample
{
	skeletonName = "human_skeleton";
	gestures = "CfgGesturesHumanSample";
	collisionVertexPattern[] = {"head_top", "feet", "hand_l", "hand_r"};
	collisionGeomCompPattern[] = {1, 2};
	primaryActionMaps[] = {"StandActions", "CrouchActions", "CombatActions", "NoWeaponActions"};
	animationSubclasses[] = {"injuredlight"};
	class ManActions
	{
		Stop = "";
		Default = "";
		Die = "";
		Salute = "";
		WalkF = "";
		FastF = "";
		Down = "";
		Up = "";
		GetInLow = "";
		GetOutLow = "";
		Driver = "";
		Cargo = "";
	};
	class Actions
	{
		class NoActions
		{
			turnSpeed = 0;
			upDegree = -1;
			limitFast = 1;
			useFastMove = 0;
			Stop = "";
			Default = "";
			Die = "";
			Salute = "";
			WalkF = "";
			FastF = "";
			Down = "";
			Up = "";
			GetInLow = "";
			GetOutLow = "";
			Driver = "";
			Cargo = "";
		};
		class StandActions: NoActions
		{
			turnSpeed = 4;
			upDegree = 10;
			limitFast = 5.5;
			useFastMove = 1;
			Stop = "Stand";
			Default = "Stand";
			Die = "Die";
			Salute[] = {"GestureSalute", "gesture"};
			WalkF = "Walk";
			FastF = "Run";
			Down = "Crouch";
			Up = "Stand";
			// Getting into and out of a low car seat, and sitting in it.
			GetInLow = "GetInLow";
			GetOutLow = "GetOutLow";
			Driver = "Seated";
			Cargo = "Seated";
		};
		class CrouchActions: StandActions
		{
			upDegree = 4;
			Stop = "Crouch";
			Default = "Crouch";
			WalkF = "Crouch";
			FastF = "Crouch";
		};
		// Where a character with a unit starts: standing, with a weapon in
		// its hands (combat) or without.
		class CombatActions: StandActions
		{
			upDegree = 8;
		};
		class NoWeaponActions: StandActions
		{
			upDegree = 12;
		};
	};
	class BlendAnims
	{
		aimingNo[] = {};
		upperBody[] = {"spine", 0.3, "spine1", 0.5, "spine2", 0.8, "spine3", 1, "neck", 1, "head", 1,
			"leftshoulder", 1, "leftarm", 1, "leftforearm", 1, "lefthand", 1,
			"rightshoulder", 1, "rightarm", 1, "rightforearm", 1, "righthand", 1};
	};
	class Interpolations
	{
		upright[] = {0.5, "Stand", "Walk", "Run"};
	};
	transitionsInterpolated[] = {"Stand", "Crouch", 1, "Crouch", "Stand", 1};
	transitionsSimple[] = {"Stand", "Die", 0.2, "Walk", "Die", 0.2, "Run", "Die", 0.2, "Crouch", "Die", 0.2};
	transitionsDisabled[] = {};
	class States
	{
		class Stand
		{
			file = "structures\anims\stand";
			preload = 1;
			looped = 1;
			Actions = "StandActions";
			speed = -4;
			relSpeedMin = 0.5;
			relSpeedMax = 1;
			soundEnabled = 0;
			soundOverride = "";
			soundEdge[] = {};
			class animHooks {};
			equivalentTo = "";
			interpolationSpeed = 6;
			interpolationRestart = 1;
			walkcycles = 1;
			terminal = 0;
			connectFrom[] = {};
			connectTo[] = {};
			interpolateWith[] = {};
			interpolateTo[] = {};
			interpolateFrom[] = {};
			connectAs = "";
			collisionShape = "structures\characters\human.p3d";
			hasCollShapeSafe = 0;
			collisionShapeSafe = "";
			disableWeapons = 0;
			enableOptics = 1;
			showWeaponAim = 1;
			forceAim = 0;
			enableMissile = 0;
			enableBinocular = 1;
			showItemInHand = 1;
			showItemInRightHand = 1;
			showHandGun = 0;
			canPullTrigger = 1;
			headBobStrength = 0;
			headBobMode = 0;
			rightHandIKCurve[] = {1};
			leftHandIKCurve[] = {1};
			disableWeaponsLong = 0;
			enableAutoActions = 1;
			enableDirectControl = 1;
			onLandBeg = 1;
			onLandEnd = 1;
			onLadder = 0;
			duty = -0.5;
			aiming = "upperBody";
			aimingBody = "upperBody";
			leaning = "upperBody";
			legs = "aimingNo";
			head = "upperBody";
			leaningFactorBeg = 1;
			leaningFactorEnd = 1;
			leaningFactorZeroPoint = -1;
			variantAfter[] = {5, 10, 20};
			variantsPlayer[] = {};
			variantsAI[] = {""};
			boundingSphere = 2;
			limitGunMovement = 0.3;
			aimPrecision = 1;
			visibleSize = 1;
			weaponIK = 1;
			canBlendStep = 0;
			class injuredlight
			{
				speed = -6;
			};
		};
		class Walk: Stand
		{
			file = "structures\anims\walk";
			preload = 0;
			speed = 0.9;
			relSpeedMin = 0.7;
			relSpeedMax = 1.2;
			soundEnabled = 1;
			soundOverride = "walk";
			soundEdge[] = {0.25, 0.75};
			interpolationRestart = 0;
			walkcycles = 1;
		};
		class Run: Walk
		{
			file = "structures\anims\run";
			speed = 1.4;
			soundOverride = "run";
			equivalentTo = "Walk";
		};
		class Crouch: Stand
		{
			file = "structures\anims\crouch";
			Actions = "CrouchActions";
			minPlayTime = 0.5;
		};
		class Die: Stand
		{
			file = "structures\anims\die";
			looped = 0;
			speed = 0.5;
			terminal = 1;
			Actions = "NoActions";
			class animHooks
			{
				class Fallen
				{
					time = 0.9;
					type = 1;
					param = "fallen";
				};
			};
		};
		// A person climbing into or out of a low seat, then seated; after
		// the others, so that their numbers stay (the death move is the
		// fifth).
		class GetInLow: Crouch
		{
			file = "structures\anims\getin_low";
			looped = 0;
			speed = 1;
			minPlayTime = 0;
		};
		class GetOutLow: GetInLow
		{
			file = "structures\anims\getout_low";
		};
		class Seated: Crouch
		{
			file = "structures\anims\seated";
			minPlayTime = 0;
		};
	};
};

// The gesture layer of the sample human: the salute over the upper body.
class CfgGesturesHumanSample
{
	skeletonName = "human_skeleton";
	class ManActions
	{
		Stop = "";
		Default = "";
		Die = "";
		Salute = "";
	};
	class Actions
	{
		class NoActions
		{
			turnSpeed = 0;
			upDegree = -1;
			limitFast = 1;
			useFastMove = 0;
			Stop = "GestureNone";
			Default = "GestureNone";
			Die = "GestureNone";
			Salute = "GestureSalute";
		};
	};
	class BlendAnims
	{
		upperBody[] = {"spine", 0.3, "spine1", 0.5, "spine2", 0.8, "spine3", 1, "neck", 1, "head", 1,
			"leftshoulder", 1, "leftarm", 1, "leftforearm", 1, "lefthand", 1,
			"rightshoulder", 1, "rightarm", 1, "rightforearm", 1, "righthand", 1};
	};
	class Interpolations
	{
		salute[] = {0.2, "GestureNone", "GestureSalute"};
	};
	transitionsInterpolated[] = {};
	transitionsSimple[] = {};
	transitionsDisabled[] = {};
	class States
	{
		class GestureNone
		{
			file = "";
			preload = 0;
			looped = 1;
			Actions = "NoActions";
			speed = 1;
			relSpeedMin = 0;
			relSpeedMax = 1000;
			soundEnabled = 0;
			soundOverride = "";
			soundEdge[] = {};
			class animHooks {};
			equivalentTo = "";
			interpolationSpeed = 8;
			interpolationRestart = 1;
			walkcycles = 1;
			terminal = 0;
			connectFrom[] = {};
			connectTo[] = {};
			interpolateWith[] = {};
			interpolateTo[] = {};
			interpolateFrom[] = {};
			connectAs = "";
			mask = "upperBody";
			disableWeapons = 0;
			enableOptics = 1;
			showWeaponAim = 1;
			forceAim = 0;
			enableMissile = 0;
			enableBinocular = 1;
			showItemInHand = 1;
			showItemInRightHand = 1;
			showHandGun = 0;
			canPullTrigger = 1;
			headBobStrength = 0;
			headBobMode = 0;
			rightHandIKCurve[] = {};
			leftHandIKCurve[] = {};
		};
		class GestureSalute: GestureNone
		{
			file = "structures\anims\salute";
			looped = 0;
			speed = 0.8;
		};
	};
};

// The diary pages every person carries: what was said in its
// conversations, and the mission's notes.
class CfgDiary
{
	class FixedPages
	{
		class Conversation
		{
			type = "DiaryPageConversation";
			displayName = "Conversations";
			picture = "";
		};
		class Diary
		{
			type = "DiaryPageDiary";
			displayName = "Notes";
			picture = "";
		};
	};
};

// The conversation topics the sample survivor knows.
class CfgTalkTopics
{
	class Sample_Greeting
	{
		react = "sampleGreetingReact";
		class Arguments {};
		class Sentences
		{
			class Hello
			{
				text = "Hello, %name.";
				speech[] = {"hello", "%name"};
				class Arguments
				{
					class name { type = "simple"; };
				};
			};
		};
		startWithVocal[] = {};
		startWithConsonant[] = {};
		class Special {};
	};
};

// The head every sample face names: a head on the survivor's skeleton with
// the eye and pupil points, a resting face and a dead one. The face is
// drawn on its "personality" box, which also shows the head's wounds.
class CfgHeads
{
	class SampleHead
	{
		model = "structures\head_sample";
		selectionPersonality = "personality";
		selectionHeadWound = "personality";
		wounds[] = {"structures\data\head_sample_co.paa", "structures\data\head_sample_wound.paa",
		            "structures\data\head_sample_wound.paa"};
		class Grimaces
		{
			class Neutral
			{
				type = "eyes";
				eyeMaxAngle = 0.5;
				eyelidUpStartAngle = 0.1;
				eyelidUpMaxAngle = 0.6;
				eyelidDownStartAngle = 0.2;
				eyelidDownMaxAngle = 0.3;
			};
			class Dead
			{
				type = "compound";
				class Items
				{
					class Neutral { mask[] = {"*", 0.5}; };
				};
			};
		};
	};
};

// The faces the sample survivors wear: a plain one by default, a scarred
// one, and a player's own picture for "custom"; the scarred face has a
// wounded form. No glasses are worn.
class CfgFaces
{
	class Man
	{
		class Default
		{
			head = "SampleHead";
			material = "";
			texture = "faces\sample_face";
		};
		class Scarred
		{
			head = "SampleHead";
			material = "";
			texture = "faces\sample_scarred";
		};
		class Custom
		{
			head = "SampleHead";
			material = "";
			texture = "faces\sample_face";
		};
	};
};
class CfgFaceWounds
{
	wounds[] = {"faces\sample_scarred.paa", "faces\sample_scarred_hurt"};
};
class CfgGlasses
{
	class None
	{
		model = "";
	};
};
// The legacy bitmap fonts: one family, and the debug font the engine loads
// at start-up (its size is a fraction of the interface's height).
class CfgFontFamilies {
  class DebugSans {
    fonts[] = {"structures\fonts\debugfont"};
    spaceWidth = 0.5;
    spacing = 0.125;
  };
};
class CfgActions {
  class GetInDriver {
    priority = 6.5;
    show = 1;
    showWindow = 0;
    hideOnUse = 1;
    shortcut = "Action";
    text = "Get in %1 as driver";
    textDefault = "";
    textSimple = "";
    textRich = "<img image='getin_driver'/> %1";
  };
};
// The in-game UI: the head-up display's colours, boxes, images and fonts,
// and the action menu's look. The server reads them and draws nothing.
class CfgInGameUI {
  class DebugFont {
    font = "DebugSans";
    size = 0.021;
  };
  // The UI images the core textures hold (the server keeps their names).
  imageCornerElement = "core\data\ui\corner_element_ca.paa";
  colorText[] = {1, 1, 1, 1};
  colorBackground[] = {0, 0, 0, 0.5};
  colorBackgroundCommand[] = {0, 0, 0, 0.5};
  colorBackgroundHelp[] = {0, 0, 0, 0.5};
  class Capture {
    colorBackground[] = {0, 0, 0, 0.5};
    colorText[] = {1, 1, 1, 1};
    colorLine[] = {1, 1, 1, 1};
    shadow = 0;
  };
  class TankDirection {
    left = 0.02;
    top = 0.8;
    width = 0.12;
    height = 0.16;
    color[] = {0.2, 0.8, 0.2, 1};
    colorHalfDammage[] = {0.9, 0.7, 0.1, 1};
    colorFullDammage[] = {0.9, 0.1, 0.1, 1};
    shadow = 2;
    imageTurret = "core\data\ui\tank_turret_ca.paa";
    imageGun = "core\data\ui\tank_gun_ca.paa";
    imageObsTurret = "core\data\ui\tank_obs_turret_ca.paa";
    imageHull = "core\data\ui\tank_hull_ca.paa";
    imageEngine = "core\data\ui\tank_engine_ca.paa";
    imageLTrack = "core\data\ui\tank_left_track_ca.paa";
    imageRTrack = "core\data\ui\tank_right_track_ca.paa";
  };
  class FLIRModeNames {
    FLIRModeName[] = {"WHOT", "BHOT"};
  };
  class Cursor {
    tactical = "core\data\ui\cursor_tactical_ca.paa";
    move = "core\data\ui\cursor_move_ca.paa";
    aim = "core\data\ui\cursor_aim_ca.paa";
    weapon = "core\data\ui\cursor_weapon_ca.paa";
    freelook = "core\data\ui\cursor_freelook_ca.paa";
    select_target = "core\data\ui\cursor_select_target_ca.paa";
    known_target = "core\data\ui\cursor_known_target_ca.paa";
    lock_target = "core\data\ui\cursor_lock_target_ca.paa";
    gunner_lock = "core\data\ui\cursor_gunner_lock_ca.paa";
    outArrow = "core\data\ui\cursor_out_arrow_ca.paa";
    activeWidth = 0.03;
    activeHeight = 0.04;
    activeMinimum = 0.6;
    activeMaximum = 1;
    colorBackground[] = {0, 0, 0, 0};
    dimm = 0.5;
    colorLocked[] = {1, 0.2, 0.2, 1};
    freeLookActionColor[] = {1, 1, 1, 0.6};
    freeLookActionColorSelected[] = {1, 1, 1, 1};
    freeLookActionColorAvailable[] = {1, 1, 1, 0.8};
    color[] = {1, 1, 1, 0.8};
    shadow = 1;
    infoTextShadow = 1;
    mission = "core\data\ui\cursor_mission_ca.paa";
    customMark = "core\data\ui\cursor_custom_mark_ca.paa";
    missionFade = 0.2;
    missionColor1[] = {1, 1, 1, 1};
    missionColor2[] = {1, 1, 1, 0.5};
    customMarkColor[] = {0.8, 0.8, 1, 1};
    blinkingPeriod = 2;
    dimmCmdStartTime = 5;
    dimmCmdEndTime = 10;
    font = "DebugSans";
    size = 0.025;
    throwCursorMinScale = 1;
    throwCursorMaxScale = 2;
    throwCursorFadeSpeed = 2;
  };
  class Compass {
    texture0 = "core\data\ui\compass_000_ca.paa";
    texture90 = "core\data\ui\compass_090_ca.paa";
    texture180 = "core\data\ui\compass_180_ca.paa";
    texture270 = "core\data\ui\compass_270_ca.paa";
    left = 0.3;
    top = 0.02;
    width = 0.4;
    height = 0.04;
    shadow = 0;
    color[] = {1, 1, 1, 1};
    dirColor[] = {1, 1, 1, 1};
    turretDirColor[] = {1, 0.8, 0, 1};
  };
  class PlayerInfo {
    top = 0.02;
    dimmStartTime = 5;
    dimmEndTime = 10;
    class HealthBar {
      stallWarning = 0.5;
    };
  };
  class Bar {
    colorBackground[] = {0, 0, 0, 0.5};
    colorGreen[] = {0, 0.8, 0, 1};
    colorYellow[] = {0.9, 0.8, 0, 1};
    colorRed[] = {0.9, 0.1, 0.1, 1};
    colorBlinkOn[] = {1, 1, 1, 1};
    colorBlinkOff[] = {0, 0, 0, 0};
  };
  class Hint {
    dimmStartTime = 10;
    dimmEndTime = 15;
    sound[] = {"", 1, 1};
  };
  class TaskHint {
    dimmStartTime = 5;
    dimmEndTime = 8;
    dimShowTime = 3;
  };
  class ConnectionLost {
    left = 0.3;
    top = 0.45;
    width = 0.4;
    height = 0.1;
    font = "DebugSans";
    size = 0.03;
    color[] = {1, 0.2, 0.2, 1};
    shadow = 1;
  };
  class PeripheralVision {
    cueTexture = "core\data\ui\peripheral_cue_ca.paa";
    bloodTexture = "core\data\ui\peripheral_blood_ca.paa";
    cueColor[] = {1, 1, 1, 0.5};
    cueEnemyColor[] = {1, 0.2, 0.2, 0.5};
    cueFriendlyColor[] = {0.2, 1, 0.2, 0.5};
    bloodColor[] = {0.6, 0, 0, 0.8};
    shadow = 0;
  };
  // The action menu at the bottom right and the default action's hint
  // beside the cursor.
  class Actions {
    font = "DebugSans";
    size = 0.025;
    right = 0.98;
    bottom = 0.8;
    rows = 8;
    colorBackground[] = {0, 0, 0, 0.5};
    colorBackgroundSelected[] = {0.2, 0.2, 0.2, 0.8};
    colorText[] = {1, 1, 1, 1};
    colorSelect[] = {1, 0.8, 0, 1};
    underlineSelected = 0;
    background = "core\data\ui\action_background_ca.paa";
    iconArrowUp = "core\data\ui\action_arrow_up_ca.paa";
    iconArrowDown = "core\data\ui\action_arrow_down_ca.paa";
    shadow = 1;
    arrowWidth = 0.02;
    arrowHeight = 0.02;
  };
  class DefaultAction {
    showHint = 1;
    showNext = 1;
    showLine = 0;
    font = "DebugSans";
    size = 0.025;
    colorText[] = {1, 1, 1, 1};
    fontNext = "DebugSans";
    sizeNext = 0.02;
    offsetX = 0.02;
    offsetY = 0.02;
    hotspotX = 0;
    hotspotY = 0;
    relativeToCursor = 1;
    background = "core\data\ui\default_action_background_ca.paa";
    shadow = 1;
  };
};
// The colours of the supply states.
class RscInGameUI {
  colorReady[] = {0.2, 0.8, 0.2, 1};
  colorPrepare[] = {0.9, 0.8, 0, 1};
  colorUnload[] = {0.9, 0.1, 0.1, 1};
};
// The chat list's layout: six rows at the bottom left, the channel
// colours and the box behind each line; during a mission a taller list.
class RscChatListDefault {
  x = 0.02;
  y = 0.62;
  w = 0.6;
  h = 0.03;
  rows = 6;
  font = "DebugSans";
  size = 0.025;
  shadow = 1;
  shadowColor[] = {0, 0, 0, 0.5};
  colorBackground[] = {0, 0, 0, 0.5};
  colorPlayerBackground[] = {0.2, 0.2, 0.2, 0.5};
  colorGlobalChannel[] = {0.8, 0.8, 0.8, 1};
  colorVehicleChannel[] = {0.9, 0.8, 0, 1};
  colorDirectChannel[] = {0.9, 0, 0.8, 1};
  colorSystemChannel[] = {1, 0.1, 0.1, 1};
  colorStatusChannel[] = {0.8, 0.8, 0.8, 1};
  colorGreen[] = {0, 0.8, 0, 1};
};
class RscChatListMission : RscChatListDefault {
  y = 0.5;
  rows = 10;
};
