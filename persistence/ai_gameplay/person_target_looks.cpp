/*
 * Tells the agents how an entity looks: posture 1 is crouching, 2 is prone, and another value, or
 * an entity that is no person, counts as standing. The visibility factor stays at the neutral 1
 * except for players, where what the person wears decides it.
 */
#include "persistence/ai_gameplay/person_target_looks.h"

#include "entities/person.h"
#include "game/inventory/clothing.h"

namespace {

const Person* PersonLookedAt(const Entity& entity) {
  return entity.IsKindOf(NetworkObjectKind::Person) ? static_cast<const Person*>(&entity) : nullptr;
}

}  // namespace

zrn::AIStance PersonTargetLooks::Stance(const Entity& entity) const {
  const Person* const person = PersonLookedAt(entity);
  if (person == nullptr) return zrn::AIStance::kStand;
  switch (person->SightPosture()) {
    case 1:
      return zrn::AIStance::kCrouch;
    case 2:
      return zrn::AIStance::kProne;
    default:
      return zrn::AIStance::kStand;
  }
}

float PersonTargetLooks::VisibilityFactor(const Entity& entity) const {
  const Person* const person = PersonLookedAt(entity);
  // Only a player's clothing changes how it is seen.
  if (person == nullptr || !person->IsPlayer()) return 1.0f;
  return WearerVisibilityFactor(*person);
}
