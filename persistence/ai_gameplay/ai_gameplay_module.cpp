#include "persistence/ai_gameplay/ai_gameplay_module.h"

#include <string_view>

#include "ai/ai_world.h"
#include "world/world_network.h"

namespace ai_gameplay_module {

struct Registration {
  AiRegistry registry;
  std::string_view name;
};

constexpr Registration kTypes[] = {
    {AiRegistry::kActivity, "IdleStand"},
    {AiRegistry::kActivity, "Path"},
    {AiRegistry::kBehaviour, "ZombieAlerted"},
    {AiRegistry::kBehaviour, "ZombieCalm"},
    {AiRegistry::kBehaviour, "Calm"},
    {AiRegistry::kBehaviour, "Idle"},
    {AiRegistry::kBehaviour, "FleeFromTargets"},
    {AiRegistry::kBehaviour, "Graze"},
    {AiRegistry::kBehaviour, "NonSpecificThreat"},
    {AiRegistry::kBehaviour, "SpecificThreat"},
    {AiRegistry::kBehaviour, "GoToTarget"},
    {AiRegistry::kBehaviour, "Hunt"},
    {AiRegistry::kBehaviour, "Siege"},
    {AiRegistry::kBehaviour, "AmbientLifeCalm"},
    {AiRegistry::kBehaviour, "Fireplace"},
    {AiRegistry::kHighLevelBehaviour, "Predator"},
    {AiRegistry::kHighLevelBehaviour, "Deer"},
    {AiRegistry::kHighLevelBehaviour, "Zombie"},
    {AiRegistry::kHighLevelBehaviour, "AmbientLife"},
    {AiRegistry::kGroupBehaviour, "WildHerbivores"},
    {AiRegistry::kGroupBehaviour, "Predators"},
    {AiRegistry::kGroupBehaviour, "AmbientLifeGroup"},
    {AiRegistry::kTargetSystem, "Simple"},
    {AiRegistry::kTargetSystem, "VXBase"},
    {AiRegistry::kTargetSystem, "AmbientLife"},
};

}  // namespace ai_gameplay_module

void VXAIGameplay::Init(IAiWorld& ai) {
  spawner_.SetAiWorld(ai);
  for (const ai_gameplay_module::Registration& type : ai_gameplay_module::kTypes)
    ai.RegisterType(type.registry, type.name);
}

void VXAIGameplay::Simulate(float dt) { spawner_.Simulate(dt); }

void VXAIGameplay::Configure(const ParamEntry& spawnerClass) { spawner_.Configure(spawnerClass); }

void VXAIGameplay::OnMissionRestart(bool networkServer) {
  if (networkServer) spawner_.ClearOccupiedMarks();
}

void VXAIGameplay::ResetForMissionRestart() { OnMissionRestart(TheWorldNetwork().HasServer()); }
