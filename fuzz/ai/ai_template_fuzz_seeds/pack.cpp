// Describes a wolf pack: teams, a group template with hunting and rest periods, and an agent tied
// to both by name. The agent has slots for resting, travelling, eating and fear, and further ones
// for hunting, circling a target and fireplaces. Most slots carry their own movement limits, so
// pace changes with the slot.
class AIParams
{
	class AgentTeams
	{
		TeamList[] = {"Animals", "Players", "Predators"};
		class Predators { friends[] = {"Predators"}; };
	};
	groupLODDistance = 400;
};
class AIParamsDebug { showLifeCycle = 1; showViewCones = 0; };
class GroupBehaviourTemplates
{
	class FuzzPack
	{
		type = "Predators";
		preyAttractionRange = 40;
		groupRadius = 10;
		eatingTime = 60;
		huntingCooldown = 120;
		killAddFear = 49.7;
		endAttractionRange = 30.5;
		// 5e12 fits a float but is far beyond a 32-bit integer, whose limit is about 2.1e9.
		attractionCooldown = 5e12;
		subgroupSpacingMax = 250;
		class LifeCycleDayTime
		{
			// Hunting fills both ends of the day, until 6 to 7 and again from 18 to 19 up to 24,
			// with rest between.
			class Activity1 { endTimeMin = 6; endTimeMax = 7; zoneType = "HuntingGround"; };
			class Activity2 { endTimeMin = 18; endTimeMax = 19; zoneType = "Rest"; };
			class Activity3 { endTimeMin = 24; endTimeMax = 24; zoneType = "HuntingGround"; };
		};
	};
};
class CfgVehicles
{
	class Wolf
	{
		class AIAgentTemplate
		{
			name = "FuzzWolf";
			teamName = "Predators";
			HeadLookBoneName = "head";
			// Refers to the group template above by its class name, so the two must change
			// together.
			defaultGroupTemplateName = "FuzzPack";
			class BehaviourHLPredator
			{
				proximityAttackRange = 3;
				attackCooldown = 5;
				attackHeightDiffLow = -0.3;
				class SlotCalmResting { class BehaviourCalm { class GrazeMovement { maxSpeed = 1.5; pathFilter = "Animal"; }; }; };
				class SlotCalmTravelling { class BehaviourCalm { travelWeight = 1; }; };
				class SlotAttracted { class BehaviourGoToTarget { class Movement { maxSpeed = 4; pathFilter = "Animal"; }; }; };
				// With an empty body, this slot selects a behaviour but sets none of its values.
				class SlotEating { class BehaviourIdle {}; };
				class SlotScared { class BehaviourGoToTarget { class Movement { maxSpeed = 9; }; }; };
				class SlotHunting
				{
					class BehaviourHunt
					{
						followingRadius = 10;
						attackRange = 3;
						followingRadiusReqroupCooldownMin = 8;
						followingRadiusRegroupCooldownMax = 12;
						class Movement { maxSpeed = 7; optimalSpeed = 6; pathFilter = "Animal"; };
						// The attack may reach 9 where the pursuit stops at 7, so the last
						// approach can be faster.
						class MovementAttack { maxSpeed = 9; optimalSpeed = 9; };
					};
				};
				class SlotSiege
				{
					class BehaviourSiege
					{
						innerRadius = 4;
						outerRadius = 8;
						// Even at its largest, 5, the inner circle stays 3 inside the outer radius
						// of 8.
						innerRadiusMax = 5;
						class Movement { maxSpeed = 3; pathFilter = "Animal"; };
						class InnerCircleMovement { maxSpeed = 2; };
						class AttackMovement { maxSpeed = 9; };
					};
				};
				class SlotFireplace
				{
					class BehaviourFireplace
					{
						radius = 20;
						directionChangeTimeMin = 6;
						class Movement { maxSpeed = 2; optimalSpeed = 1.5; pathFilter = "Animal"; };
						class SoundsExiting { sounds[] = {"howl"}; volume = 2; };
					};
				};
				class AlertSystem
				{
					class Calm { maxAlertValue = 10; dropSpeed = 1; dropDelay = 5; };
					class Alerted { maxAlertValue = 20; dropSpeed = 1; dropDelay = 10; };
					class AlertedExtra { maxAlertValue = 30; dropSpeed = 1; dropDelay = 10; };
				};
			};
			class TargetSystemSimple { dynamicTargetRetentionDuration = 20; maxTargetNoiseAge = 100; };
		};
	};
};
