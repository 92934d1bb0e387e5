/*
 * Carries requests about a person's hands straight to the person, while moves, actions, camera and
 * AI presence go to the human character found by a cast on each call. A person that is not a Man
 * gets false, zero or a default vector.
 */
#include "bindings/scripting/person_hands.h"

#include "entities/person.h"
#include "game/characters/man/man.h"

namespace game {

bool PersonHands::CanAddEntityInHands(Person& person, EntityAI* item) {
  return person.CanAddEntityInHands(item);
}

// The animated flag has no influence on the answer either.
bool PersonHands::CanRemoveEntityInHands(Person& person, EntityAI*, bool) {
  return person.CanRemoveEntityInHands();
}

void PersonHands::RemoveEntityInHands(Person& person, EntityAI* item) {
  person.RemoveEntityInHands(item);
}

bool PersonHands::PlayMove(Person& person, const RString& move, bool now) {
  Man* const man = dynamic_cast<Man*>(&person);
  if (man == nullptr) return false;
  // False can therefore mean that the character turned the request down or that there was no
  // character to ask.
  return now ? man->PlayMoveNowGlobal(move) : man->PlayMoveGlobal(move);
}

bool PersonHands::PlayAction(Person& person, const RString& action, bool now) {
  Man* const man = dynamic_cast<Man*>(&person);
  if (man == nullptr) return false;
  return now ? man->PlayActionNowGlobal(action) : man->PlayActionGlobal(action);
}

float PersonHands::PresenceInAI(Person& person) {
  const Man* const man = dynamic_cast<const Man*>(&person);
  return man != nullptr ? man->GetPresenceInAI() : 0.0f;
}

Vector3 PersonHands::CameraPosition(Person& person) {
  const Man* const man = dynamic_cast<const Man*>(&person);
  // The camera point is worked out for the character's own current state.
  return man != nullptr ? man->GetCameraPoint(man->ManState()) : Vector3();
}

Vector3 PersonHands::CameraDirection(Person& person) {
  const Man* const man = dynamic_cast<const Man*>(&person);
  return man != nullptr ? man->GetCameraDirection(man->ManState()) : Vector3();
}

}  // namespace game
