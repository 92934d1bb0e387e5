// Sets up a grazing herd in three linked parts: teams, group templates and a deer agent. The agent
// names its team and its default group by text, and the group carries a schedule of activities by
// zone. The agent then gives each activity or threat level its own slot, with its own movement
// limits.
class AIParams
{
	class AgentTeams
	{
		TeamList[] = {"Animals", "Players"};
		class Animals { friends[] = {"Animals"}; };
	};
};
class GroupBehaviourTemplates
{
	class FuzzHerd
	{
		type = "WildHerbivores";
		groupRadius = 12;
		spawnMinDistanceBetweenAgents = 3;
		agentPathLength = 15;
		runAwayGroupDistance = 40;
		// Only end times are given, so a start has to come from the entry before: the first rest
		// ends between 5 and 6, and grazing then lasts until 10 to 11.
		class LifeCycleDayTime
		{
			class Activity1 { endTimeMin = 5; endTimeMax = 6; zoneType = "Rest"; };
			class Activity2 { endTimeMin = 10; endTimeMax = 11; zoneType = "Graze"; stayInZone = 0; };
			// Equal bounds leave no spread, so this end is exactly 12.
			class activityDrink { endTimeMin = 12; endTimeMax = 12; zoneType = "Water"; };
			class Activity4 { endTimeMin = 24; endTimeMax = 24; zoneType = "Rest"; };
		};
	};
	class NoDayHerd { type = "WildHerbivores"; };
};
class CfgVehicles
{
	class Deer
	{
		class AIAgentTemplate
		{
			name = "FuzzDeer";
			teamName = "Animals";
			HeadLookBoneName = "head";
			// Must match a class name in GroupBehaviourTemplates; rename both together.
			defaultGroupTemplateName = "FuzzHerd";
			class BehaviourHLDeer
			{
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
						maxLookWeight = -5;
						grazeDuration = 6;
						walkDuration = 99999;
						walkSpeed = 1.1;
						class WalkingMovement { maxSpeed = 1.2; pathFilter = "Animal"; };
					};
				};
				class SlotCalmResting
				{
					// The same class name recurs in the travelling and drinking slots with other
					// fields; nesting keeps the three apart.
					class BehaviourCalm
					{
						restingDurationMin = 20;
						restingDurationMax = 40;
						class GrazeMovement { maxSpeed = 1.2; pathFilter = "Animal"; };
					};
				};
				class SlotCalmTravelling
				{
					class BehaviourCalm
					{
						travelWeight = 1;
						travelingWalkingSpeed = 3;
						safetyDurationMin = 2;
						safetyLookAngleMin = 0.2;
						class TravelingMovement { maxSpeed = 1.2; pathFilter = "Animal"; };
						class CatchUpMovement { maxSpeed = 4; };
					};
				};
				class SlotDrinking
				{
					class BehaviourCalm
					{
						// Drinking is the one choice here with a weight above zero, so by relative
						// weight it takes the whole share.
						drinkingWeight = 1;
						grazeOnSpotWeight = 0;
						grazeWalkingWeight = 0;
						restWeight = 0;
						class DrinkingMovement { maxSpeed = 1; pathFilter = "Spawn"; };
					};
				};
				class SlotNonSpecificThreat
				{
					// Weights of 3 and 1 make looking three times as likely as sniffing, 75%
					// against 25%, when read as shares.
					class BehaviourNonSpecificThreat { lookDuration = 2; sniffDuration = 2; lookWeight = 3; sniffWeight = 1; };
				};
				class SlotSpecificThreat
				{
					class BehaviourSpecificThreat
					{
						lookDuration = 2;
						walkDuration = 2;
						maxRotateAngle = 0.5;
						class WalkingMovement { maxSpeed = 1.2; pathFilter = "Animal"; };
					};
				};
				class SlotAlerted
				{
					class BehaviourFleeFromTargets
					{
						runSpeed = 8;
						minDistanceToTargetRatio = 0.3;
						class RunMovement { maxSpeed = 7; optimalSpeed = 7; pathFilter = "Animal"; };
					};
				};
				// Four ceilings, 10 apart, serve more slots than that: the calm slots have no
				// levels of their own.
				class AlertSystem
				{
					class Calm { maxAlertValue = 10; dropSpeed = 1; dropDelay = 5; };
					class NonSpecificThreat { maxAlertValue = 20; dropSpeed = 1; dropDelay = 5; };
					class SpecificThreat { maxAlertValue = 30; dropSpeed = 1; dropDelay = 5; };
					class Alerted { maxAlertValue = 40; dropSpeed = 1; dropDelay = 10; };
				};
			};
			class TargetSystemAmbientLife { visionRangeMin = 15; visionRangeMax = 35; visionNightMaxMult = 0.4; };
		};
	};
};
