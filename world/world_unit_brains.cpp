/*
 * Finds the unit behind an entity: a person's directly, a transport's through its commander, and
 * null for other kinds.
 */
#include "world/world_unit_brains.h"

#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"
#include "vehicles/transport/transport.h"

AIBrain* UnitWorldBrains::OwnBrain(const Entity& entity) {
  if (entity.IsKindOf(NetworkObjectKind::Person)) return UnitOfPerson(static_cast<const Person&>(entity));
  if (entity.IsKindOf(NetworkObjectKind::Transport)) {
    // The commander query walks the crew without changing it.
    Person* const commander = const_cast<Transport&>(static_cast<const Transport&>(entity)).GetCommanderBrain();
    // A transport without a commander has no unit, so UnitSide reports Unknown for it.
    return commander != nullptr ? UnitOfPerson(*commander) : nullptr;
  }
  return nullptr;
}

Entity* UnitWorldBrains::BrainPerson(const AIBrain& brain) { return brain.GetPerson(); }

int32_t UnitWorldBrains::UnitSide(const Entity& entity) {
  const AIBrain* const unit = OwnBrain(entity);
  // The leading :: is needed because inside this class UnitSide names the method, not the
  // enumeration.
  return static_cast<int32_t>(unit != nullptr ? unit->GetSide() : ::UnitSide::Unknown);
}
