#pragma once
// A person's hands as the inventory natives and actions reach them. The
// rules (what may go in, what may come out, letting go) are the person's
// own; what those rules ask of the inventory (which entities are inventory
// items, the hand conditions) the person's inventory answers
// (game/inventory/person_inventory.h).
// The move and action players are the human character's requests; what
// else belongs to it (the hands state and the release it plays, the camera
// point, speech) stays with the stand-in until that layer exists.

#include "entities/person_hands.h"
#include "bindings/scripting/inventory_operations.h"

namespace game {

class PersonHands final : public PersonOperations {
 public:
  bool CanAddEntityInHands(Person& person, EntityAI* item) override;
  // Asks about the item held, whichever item is named.
  bool CanRemoveEntityInHands(Person& person, EntityAI* item, bool animated) override;
  void RemoveEntityInHands(Person& person, EntityAI* item) override;
  // A person without a hands state has nothing to reset.
  void ResetHandsState(Person& person) override {}
  // A person that is no human character plays nothing.
  bool PlayMove(Person& person, const RString& move, bool now) override;
  bool PlayAction(Person& person, const RString& action, bool now) override;
  // A human character's presence to the AI perception; 0 for another person.
  float PresenceInAI(Person& person) override;
  // A human character's camera point and direction; zero for another person.
  Vector3 CameraPosition(Person& person) override;
  Vector3 CameraDirection(Person& person) override;
};

}  // namespace game
