#pragma once
// A person's own inventory and hands as the person's hand rules see it:
// which entities are inventory items that may move, the hands conditions,
// the entity's network location, entering and leaving the hands, and the
// server's immediate moves into, out of and within the person's tree.
// Swaps with the hands and an item's own transfer into them belong to the
// inventory moves and change nothing here; there is no quick bar.

#include <cstdint>
#include <functional>
#include <optional>

#include "entities/person_hands.h"

class PersonInventory final : public PersonHandsInventory {
 public:
  bool IsInventoryItem(const EntityAI& entity) const override;
  bool MayMove(const EntityAI& entity) const override { return true; }
  // The inventory conditions into and out of the hands.
  bool ConditionsAllowIntoHands(Person& person, EntityAI& entity) const override;
  bool ConditionsAllowOutOfHands(Person& person, EntityAI& entity) const override;
  bool HasValidNetLocation(const EntityAI& entity) const override;
  bool LiesIn(const EntityAI& entity, const Person& person) const override;
  void EnterHands(EntityAI& entity, Person& person) override;
  void LeaveHands(EntityAI& entity, Person& person) override;
  bool AddToInventory(Person& person, EntityAI& item) override;
  bool RemoveFromInventory(Person& person, EntityAI& item) override;
  bool CanAddToInventory(const Person& person, const EntityAI& item) const override;
  bool DropToGround(Person& person, EntityAI& item) override;
  void ForEachCargoItem(const Person& person, const std::function<void(EntityAI& item)>& visit) const override;
  // The person's inventory generation: every change in its tree changes it.
  bool CargoStamp(const Person& person, uint64_t& stamp) const override;
  bool OwnsEntity(const EntityAI& owner, const NetworkObject& entity) const override;
  bool ReturnToPreviousLocation(Person& person, EntityAI& item) override;
  bool MoveToFreeLocation(Person& person, EntityAI& item, int32_t limit) override;
  std::optional<bool> MoveIntoEmptyHands(Person& person, EntityAI& item) override;
};
