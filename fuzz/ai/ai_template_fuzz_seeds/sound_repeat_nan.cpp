// Pairs the bare word nan as minimum repeat time with maximum 1.
class CfgVehicles { class Z { class AIAgentTemplate { name = "Z"; teamName = "X";
 class BehaviourHLZombie { class SlotCalm { class BehaviourZombieCalm { class SoundsDuring { repeatTimeMin = nan; repeatTimeMax = 1; }; }; }; }; }; }; };
