/*
 * Hands a fixed table of class names to an AI world, one RegisterType call per row in table order.
 */
#include "ai/game_ai_types.h"

#include <string_view>

#include "ai/ai_world.h"

namespace {

struct Registration {
  AiRegistry registry;
  // A view that owns nothing: it must point at text that outlives the table, as the literals below
  // do.
  std::string_view name;
};

// A name counts only within its registry: "AmbientLife" is both a high-level behaviour and a
// target system. The zombie names must match the ones their FactoryEntry functions use.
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

}  // namespace

void RegisterGameAITypes(IAiWorld& world) {
  for (const Registration& type : kTypes) world.RegisterType(type.registry, type.name);
}
