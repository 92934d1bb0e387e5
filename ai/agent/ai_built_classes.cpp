/*
 * Maps a registry kind and a registered name to the factory entry of a class compiled into this
 * build, and puts that entry into the matching registry of the world. The kind picks one chain of
 * candidates; each candidate compares its own name, and the chain stops at the first match.
 * Nothing is registered until a name asks for it, so a registry holds just the classes that were
 * requested. A new class needs its header included here and a candidate in the chain of its kind.
 */
#include "ai/agent/ai_built_classes.h"

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/ai_target_system_vision.h"
#include "ai/behaviours/ambient_life_behaviour_hl.h"
#include "ai/behaviours/ambient_life_calm_behaviour.h"
#include "ai/behaviours/ambient_life_group.h"
#include "ai/behaviours/fireplace_behaviour.h"
#include "ai/behaviours/flee_from_targets_behaviour.h"
#include "ai/behaviours/go_to_target_behaviour.h"
#include "ai/behaviours/graze_behaviour.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/hunt_behaviour.h"
#include "ai/behaviours/idle_behaviour.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/predators_group.h"
#include "ai/behaviours/siege_behaviour.h"
#include "ai/behaviours/threat_behaviours.h"
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"
#include "ai/behaviours/wild_herbivores_group.h"
#include "ai/behaviours/zombie_alerted_behaviour.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "ai/behaviours/zombie_calm_behaviour.h"

namespace zrn {
namespace ai_built_classes {

// Compares the whole name exactly, not its hash, and leaves the registry untouched on a mismatch.
// Both template types are deduced, so one helper serves the five kinds.
template <typename Registry, typename Entry>
bool RegisterIfNamed(Registry& registry, const Entry& entry, std::string_view name) {
  if (entry.name != name) return false;
  // The result of Register is dropped: a repeated request for the same name adds nothing, yet
  // still answers true. True therefore means that the build has the class, not that this call
  // added it.
  registry.Register(entry);
  return true;
}

}  // namespace ai_built_classes

bool RegisterBuiltAIClass(AIWorld& world, AiRegistry registry, std::string_view name) {
  switch (registry) {
    case AiRegistry::kTargetSystem:
      // The || chain is the search itself: a false moves on to the next candidate and the first
      // true ends it, so at most one entry is registered per call.
      return ai_built_classes::RegisterIfNamed(world.TargetSystems(), AITargetSystem::SimpleEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.TargetSystems(), AITargetSystemBase::VXBaseEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.TargetSystems(), AITargetSystemAmbientLife::AmbientLifeEntry(),
                                               name);
    case AiRegistry::kActivity:
      return ai_built_classes::RegisterIfNamed(world.Activities(), AIActivityIdleStand::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Activities(), AIActivityPath::FactoryEntry(), name);
    // Low-level behaviours are looked up from configuration without their prefix: a slot member
    // "BehaviourCalm" asks for the id of "Calm". The name in an entry has to be that shorter form
    // to be found by a slot.
    case AiRegistry::kBehaviour:
      return ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourZombieCalm::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourZombieAlerted::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourAmbientLifeCalm::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourGoToTarget::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourIdle::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourGrazeRest::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourGraze::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourFleeFromTargets::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourNonSpecificThreat::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourSpecificThreat::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourHunt::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourSiege::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.Behaviours(), AIBehaviourFireplace::FactoryEntry(), name);
    // Registering one of these needs no low-level class yet. Their slots are resolved through
    // world.Behaviours() when LoadSlot runs, so the behaviours that the slots name must be
    // registered by then.
    case AiRegistry::kHighLevelBehaviour:
      return ai_built_classes::RegisterIfNamed(world.HighLevelBehaviours(), AIBehaviourHLZombie::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.HighLevelBehaviours(), AIBehaviourHLAmbientLife::FactoryEntry(),
                                               name) ||
             ai_built_classes::RegisterIfNamed(world.HighLevelBehaviours(), AIBehaviourHLWildHerbivore::FactoryEntry(),
                                               name) ||
             ai_built_classes::RegisterIfNamed(world.HighLevelBehaviours(), AIBehaviourHLPredator::FactoryEntry(), name);
    case AiRegistry::kGroupBehaviour:
      return ai_built_classes::RegisterIfNamed(world.GroupBehaviours(), BehaviourGroupAmbientLife::FactoryEntry(), name) ||
             ai_built_classes::RegisterIfNamed(world.GroupBehaviours(), BehaviourGroupWildHerbivores::FactoryEntry(),
                                               name) ||
             ai_built_classes::RegisterIfNamed(world.GroupBehaviours(), BehaviourGroupPredators::FactoryEntry(), name);
  }
  // Reached only when the kind matches no case; an unknown name has already returned false from
  // its chain.
  return false;
}

}  // namespace zrn
