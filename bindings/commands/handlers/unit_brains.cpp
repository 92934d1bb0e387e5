/*
 * Resolves an entity to the person or AI unit that should carry out a command. A person stands for
 * itself, and a transport for its commander or driver; anything else gives null, which passes
 * through each step.
 */
#include "bindings/commands/handlers/unit_brains.h"

#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"
#include "vehicles/transport/transport.h"

namespace {

Person* AsPerson(EntityAI* entity) {
  // The kind test is what makes the downcast valid, so it must stay ahead of it.
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<Person*>(entity);
}

AIBrain* UnitOf(const Person* person) { return person != nullptr ? UnitOfPerson(*person) : nullptr; }

}  // namespace

Person* CommandingPersonOf(EntityAI* entity) {
  Person* person = AsPerson(entity);
  if (person == nullptr && entity != nullptr && entity->IsKindOf(NetworkObjectKind::Transport)) {
    person = static_cast<Transport*>(entity)->GetCommanderBrain();
  }
  return person != nullptr && person->Brain() != nullptr ? person : nullptr;
}

AIBrain* CommandingUnitOf(EntityAI* entity) { return UnitOf(CommandingPersonOf(entity)); }

AIBrain* DrivingUnitOf(EntityAI* entity) {
  // A person's answer is final, even when it has no unit.
  if (Person* const person = AsPerson(entity)) return UnitOf(person);
  if (entity != nullptr && entity->IsKindOf(NetworkObjectKind::Transport)) {
    return UnitOf(static_cast<Transport*>(entity)->GetDrivingBrain());
  }
  return nullptr;
}
