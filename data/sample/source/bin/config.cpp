// The sample's core configuration: packed into dta\bin.pbo, read before any
// addon.
class CfgWorlds
{
	initWorld = "SampleIsland";
	// The parameters every world starts from; the Landscape applies them
	// when it is made.
	class DefaultWorld
	{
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
	};
};
// The type roots are indexed at start-up, so that making a vehicle finds
// its class without a search through every entry.
class PreloadConfig
{
	CfgVehicles = "fastFind";
	CfgNonAIVehicles = "fastFind";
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
