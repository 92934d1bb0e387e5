// Describes two teams, some bird group templates and one agent template shared through
// inheritance. The template sits in a base vehicle class; one derived class takes it whole, the
// other replaces its name alone.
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
	class FuzzHens
	{
		type = "AmbientLifeGroup";
		groupMinCount = 2;
		groupMaxCount = 40;
		groupRadius = 6;
		spawnMinDistanceBetweenAgents = 1.5;
	};
	class TinyHens { type = "AmbientLifeGroup"; groupMinCount = 0; groupMaxCount = "many"; };
	class Unknown { type = "Flock"; };
};
class CfgVehicles
{
	class AnimalBase
	{
		class AIAgentTemplate
		{
			name = "FuzzHen";
			teamName = "Animals";
			HeadLookBoneName = "head";
			class BehaviourHLAmbientLife
			{
				agentPathLength = 10;
				agentPathUpdateDelta = -3;
				agentPathMinLength = 1;
				class SlotCalm
				{
					class BehaviourAmbientLifeCalm
					{
						walkingDurationMin = 4;
						walkingDurationMax = 8;
						idle1DurationMax = 7200;
						class WalkingMovement { maxSpeed = 1.2; optimalSpeed = 1.2; pathFilter = "Animal"; };
					};
				};
				class SlotNonSpecificThreat
				{
					// The weights add up to 100, so as relative shares walking gets 60%, the first
					// two idles 20% each and the third none.
					class BehaviourAmbientLifeCalm { walkWeight = 60; idle1Weight = 20; idle2Weight = 20; idle3Weight = 0; };
				};
				class SlotAlerted
				{
					class BehaviourFleeFromTargets { class RunMovement { maxSpeed = 7; pathFilter = "Animal"; }; };
				};
				// Ceilings climb in steps of 10, one for each slot above, so the levels stay
				// distinct and ordered.
				class AlertSystem
				{
					class Calm { maxAlertValue = 10; dropSpeed = 1; dropDelay = 5; };
					class NonSpecificThreat { maxAlertValue = 20; dropSpeed = 1; dropDelay = 5; };
					class Alerted { maxAlertValue = 30; dropSpeed = 1; dropDelay = 10; };
				};
			};
			class TargetSystemAmbientLife { visionRangeMin = 15; visionRangeMax = 40; };
		};
	};
	class Hen: AnimalBase {};
	class Rooster: AnimalBase
	{
		// Naming the inherited template as base keeps its team, behaviour and target system;
		// without it only the name would remain.
		class AIAgentTemplate: AIAgentTemplate { name = "FuzzRooster"; };
	};
};
