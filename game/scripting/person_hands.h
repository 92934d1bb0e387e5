#pragma once
// A person's hands as the inventory natives and actions reach them, over
// the person's own links (the item held, the item being taken, the lock):
// what may go into the hands and come out of them, and letting go of the
// item held. What belongs to the human character (the hands state and the
// release it plays, the camera point, speech, the move and action players)
// stays with the stand-in until that layer exists.

#include "game/scripting/inventory_operations.h"

namespace game {

class PersonHands final : public PersonOperations {
 public:
  // False for no item; while something is locked in the hands, for any
  // other item; while an item is held and one is being taken. Otherwise
  // only an inventory item, and only when the person's script method
  // "ConditionIntoHandsEntityAI" (item) and the item's "ConditionIntoHands"
  // (person) do not answer false, where the scripts have them.
  bool CanAddEntityInHands(Person& person, EntityAI* item) override;
  // Asks about the item held, whichever item is named:
  // false while anything is locked in the hands; else true when the
  // person's "ConditionOutOfHandsEntityAI" (item) and the item's
  // "ConditionOutOfHands" (person) do not answer false.
  bool CanRemoveEntityInHands(Person& person, EntityAI* item, bool animated) override;
  // The person raises "ItemOutOfHands"; the hands let go of the item when
  // it is the one held.
  void RemoveEntityInHands(Person& person, EntityAI* item) override;
  // A person without a hands state has nothing to reset.
  void ResetHandsState(Person& person) override {}
};

}  // namespace game
