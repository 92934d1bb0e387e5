#pragma once
// A person's hands as the inventory natives and actions reach them. The
// rules (what may go in, what may come out, letting go) are the person's
// own; this layer answers what those rules ask of the inventory: which
// entities are inventory items and what the scripts' hand conditions say.
// What belongs to the human character (the hands state and the release it
// plays, the camera point, speech, the move and action players) stays with
// the stand-in until that layer exists.

#include "entities/person_hands.h"
#include "game/scripting/inventory_operations.h"

namespace game {

class PersonHands final : public PersonOperations {
 public:
  bool CanAddEntityInHands(Person& person, EntityAI* item) override;
  // Asks about the item held, whichever item is named.
  bool CanRemoveEntityInHands(Person& person, EntityAI* item, bool animated) override;
  void RemoveEntityInHands(Person& person, EntityAI* item) override;
  // A person without a hands state has nothing to reset.
  void ResetHandsState(Person& person) override {}
};

// Only an inventory item goes into the hands. The person's script method
// "ConditionIntoHandsEntityAI" (item) and the item's "ConditionIntoHands"
// (person), and for the way out "ConditionOutOfHandsEntityAI" and
// "ConditionOutOfHands", refuse only by answering false; a class without
// the method allows. No layer yet keeps an item from moving, so every
// item may move.
class ScriptedHandsInventory final : public PersonHandsInventory {
 public:
  bool IsInventoryItem(const EntityAI& entity) const override;
  bool MayMove(const EntityAI& entity) const override { return true; }
  bool ConditionsAllowIntoHands(Person& person, EntityAI& entity) const override;
  bool ConditionsAllowOutOfHands(Person& person, EntityAI& entity) const override;
};

}  // namespace game
