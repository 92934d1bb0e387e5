// Declares one team and six vehicle classes, each with an agent template that omits parts or
// carries unusual names and values. No class inherits from another, so each template stands alone
// and nothing is filled in from a parent.
class AIParams
{
	class AgentTeams { TeamList[] = {"Infected"}; };
};
class CfgVehicles
{
	class NoName { class AIAgentTemplate { teamName = "Infected"; }; };
	class NoTeam { class AIAgentTemplate { name = "NoTeam"; }; };
	class NoBehaviour { class AIAgentTemplate { name = "NoBehaviour"; teamName = "Infected"; }; };
	class BadSlots
	{
		class AIAgentTemplate
		{
			name = "BadSlots";
			// TeamList holds just "Infected", so this name matches no declared team.
			teamName = "Nobody";
			class BehaviourHLZombie
			{
				class SlotCalm { class BehaviourUnknown {}; };
				class SlotAttracted { value = 1; };
				class SlotAlerted { class Behaviour {}; };
				class AlertSystem {};
			};
			// 1e39 exceeds the largest 32-bit float, about 3.4e38, so narrowing it gives infinity.
			class TargetSystemVXBase { visionRangeMin = "far"; visionFov = 1e39; };
			class TargetSystemAmbientLife {};
			class PathAgent { radius = 0; lengthRadius = 1; };
		};
	};
	class EmptyPredator
	{
		class AIAgentTemplate
		{
			name = "EmptyPredator";
			teamName = "Infected";
			class BehaviourHLPredator { class SlotSiege { class BehaviourSiege { innerRadius = 1e30; }; }; };
			class TargetSystemSimple {};
			class TargetSystemVXBase {};
		};
	};
	class BadDeer
	{
		class AIAgentTemplate
		{
			name = "BadDeer";
			teamName = "Infected";
			class BehaviourHLDeer
			{
				class SlotDrinking { class BehaviourCalm { class SoundsDuring { repeatTimeMin = -1; repeatTimeMax = 0; }; }; };
			};
		};
	};
};
