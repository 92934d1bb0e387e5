/*
 * Hands each question straight to the person; the way-out check drops the item and animation flag,
 * as the person's own check takes neither.
 */
#include "game/scripting/person_hands.h"

#include "entities/person.h"

namespace game {

bool PersonHands::CanAddEntityInHands(Person& person, EntityAI* item) {
  return person.CanAddEntityInHands(item);
}

bool PersonHands::CanRemoveEntityInHands(Person& person, EntityAI*, bool) {
  return person.CanRemoveEntityInHands();
}

void PersonHands::RemoveEntityInHands(Person& person, EntityAI* item) {
  person.RemoveEntityInHands(item);
}

}  // namespace game
