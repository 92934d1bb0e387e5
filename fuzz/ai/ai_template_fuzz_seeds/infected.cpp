// Describes an infected agent whose slots step up from calm through attracted to alerted, with
// alert levels of the same names. Movement limits rise along with them: walking at 1, then 1.5,
// then a chase at 5. Sight and noise settings carry their own multipliers per team.
class AIParams
{
	maxNoiseRange = 400;
	class AgentTeams
	{
		TeamList[] = {"Infected", "Players"};
		class Infected { friends[] = {"Infected"}; };
	};
};
class CfgVehicles
{
	class ZombieBase
	{
		class AIAgentTemplate
		{
			name = "FuzzInfected";
			teamName = "Infected";
			HeadLookBoneName = "head";
			class BehaviourHLZombie
			{
				damageToCrawl = 0.04;
				crawlProbability = 0.05;
				class SlotCalm
				{
					class BehaviourZombieCalm
					{
						standingDurationMin = 3;
						standingDurationMax = 5;
						class WalkingMovement { maxSpeed = 1; optimalSpeed = 1; pathFilter = "Infected"; };
						class CrawlingMovement { maxSpeed = 0.4; goalRadius = 0.5; goalSpeed = 0.2; };
						class SoundsDuring { sounds[] = {"moan1", "moan2.ogg"}; distance = 30; repeatTimeMin = 4; repeatTimeMax = 9; repeatEnabled = 1; };
					};
				};
				class SlotAttracted
				{
					class BehaviourZombieCalm
					{
						// Both quieter slots use one behaviour class; this flag, absent from the
						// calm slot, marks the attracted use.
						isAttractMode = 1;
						class WalkingMovement { maxSpeed = 1.5; optimalSpeed = 1.5; pathFilter = "Nowhere"; };
					};
				};
				class SlotAlerted
				{
					class BehaviourZombieAlerted
					{
						attackDistance = 1.6;
						// Stopping at 1 lies inside the attackDistance of 1.6, so a finished chase
						// leaves the target within reach.
						class ChaseToAttackMovement { maxSpeed = 5; stopRadius = 1; maxAngleSpeed = 360; slowToTurn = 0; };
						class SoundsEntering { sounds[] = {"scream"}; probability = 0.5; };
					};
				};
				class AlertSystem
				{
					visionToAlertMultiplier = 40;
					class Calm { maxAlertValue = 10; dropSpeed = 1; dropDelay = 5; };
					class Attracted { maxAlertValue = 20; dropSpeed = 1; dropDelay = 10; };
					// Half the drop speed of the other levels: falling from 30 to 20 takes 20
					// units of time instead of 10.
					class Alerted { maxAlertValue = 30; dropSpeed = 0.5; dropDelay = 20; };
				};
			};
			class ActivityIdleStand {};
			class ActivityPath {};
			class TargetSystemVXBase
			{
				visionRangeMin = 150;
				visionRangeMax = 100;
				visionFov = 1.2;
				// A factor of 0 cancels whatever it multiplies, while 1.5 raises it by half.
				class VisionTeamMultipliers { Players = 1.5; Infected = 0; };
			};
			class NoiseSystemParams
			{
				rangeMin = 40;
				rangeMax = 5000;
				class NoiseStrengthTeamMultipliers { Players = 2; };
			};
			class PathAgent { radius = 0.4; height = 1.7; lengthRadius = 0.8; };
		};
	};
};
