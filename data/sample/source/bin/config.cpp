// The sample's core configuration: packed into dta\bin.pbo, read before any
// addon.
class CfgWorlds
{
	initWorld = "SampleIsland";
	class SampleIsland
	{
		description = "A small island for the sample server";
	};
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
			HUD[] = {1, 1};
			DeathMessages[] = {1, 1};
		};
		skillFriendly = 1.0;
		skillEnemy = 0.3;
		myArmorCoef = 2;
		groupArmorCoef = 1.5;
		autoAimAngle = 10;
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
			HUD[] = {1, 1};
			DeathMessages[] = {0, 1};
		};
		skillFriendly = 0.8;
		skillEnemy = 0.7;
		myArmorCoef = 1;
		groupArmorCoef = 1;
		autoAimAngle = 0;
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
