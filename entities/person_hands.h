#pragma once
// What the person's hand rules ask of the inventory layer: which entities
// are inventory items that may move, the script conditions of a move into
// or out of the hands, the entity's blocking codes and network location,
// and the hands location an item takes. Until the inventory layer installs
// its answer, no entity is an inventory item, so nothing goes into the
// hands, and the rest answers as for an entity without inventory state.

#include <cstdint>
#include <functional>
#include <optional>

class EntityAI;
class NetworkObject;
class Person;

class PersonHandsInventory {
 public:
  // The blocking code that keeps the hands as they are.
  static constexpr int32_t kHandsBlocked = 6;

  virtual ~PersonHandsInventory() = default;
  virtual bool IsInventoryItem(const EntityAI& entity) const { return false; }
  virtual bool MayMove(const EntityAI& entity) const { return false; }
  // The person's and the entity's script conditions and the entity type's
  // condition on "_parent": false when one of them refuses.
  virtual bool ConditionsAllowIntoHands(Person& person, EntityAI& entity) const { return true; }
  virtual bool ConditionsAllowOutOfHands(Person& person, EntityAI& entity) const { return true; }
  virtual bool HoldsBlockingCode(const EntityAI& entity, int32_t code) const { return false; }
  virtual bool HasValidNetLocation(const EntityAI& entity) const { return false; }
  // Whether the entity's current location lies in the person.
  virtual bool LiesIn(const EntityAI& entity, const Person& person) const { return false; }
  // The entity's location becomes the person's hands (a valid hands
  // location its network copy holds is taken instead, and the copy
  // cleared); then the entity learns it is in the hands.
  virtual void EnterHands(EntityAI& entity, Person& person) {}
  // The entity learns it left the person's hands.
  virtual void LeaveHands(EntityAI& entity, Person& person) {}
  // The quick-bar capacity of the person's type plus that of its
  // attachments' types; none while the inventory layer does not know it.
  virtual std::optional<int32_t> QuickBarCapacity(const Person& person) const { return std::nullopt; }

  // The person's own inventory (the server's moves, done at once): adding
  // an item to it, taking one out, whether one fits, and dropping one to
  // the ground (true when the item lies there now). The stand-in's
  // inventory takes nothing.
  virtual bool AddToInventory(Person& person, EntityAI& item) { return false; }
  virtual bool RemoveFromInventory(Person& person, EntityAI& item) { return false; }
  virtual bool CanAddToInventory(const Person& person, const EntityAI& item) const { return false; }
  virtual bool DropToGround(Person& person, EntityAI& item) { return false; }
  // The items of the person's inventory tree (its attachments and cargos
  // and theirs, in tree order), not those inside a weapon or magazine.
  virtual void ForEachCargoItem(const Person& person, const std::function<void(EntityAI& item)>& visit) const {}
  // A stamp that differs whenever the items ForEachCargoItem visits may
  // differ, so the person may keep what it found there; false when there is
  // none, and the person then walks them every time.
  virtual bool CargoStamp(const Person& person, uint64_t& stamp) const { return false; }
  // Whether the owner's inventory holds the entity, at any depth.
  virtual bool OwnsEntity(const EntityAI& owner, const NetworkObject& entity) const { return false; }
  // Back to the item's recorded previous location, when that is valid, not
  // the ground, inside the person and takes the item; false otherwise.
  virtual bool ReturnToPreviousLocation(Person& person, EntityAI& item) { return false; }
  // Into the first of at most `limit` free locations of the person's
  // inventory that takes the item; false when none does.
  virtual bool MoveToFreeLocation(Person& person, EntityAI& item, int32_t limit) { return false; }
  // The server's swap: the held item goes where the other lies and the
  // other into the hands; false when it cannot.
  virtual bool SwapWithHands(Person& person, EntityAI& held, EntityAI& item) { return false; }
  // The item's own transfer into the person's hands (a magazine into the
  // held weapon, say).
  virtual void TransferIntoHands(EntityAI& item, Person& person) {}
  // The server's move of an item of the person's into its empty hands: out
  // of the place where it lies, into the hands, the clients told. Nothing
  // when there is no inventory layer, whose hands then take it as they are.
  virtual std::optional<bool> MoveIntoEmptyHands(Person& person, EntityAI& item) { return std::nullopt; }
};

// The installed answer, or the stand-in; never null.
PersonHandsInventory& CurrentPersonHandsInventory();
// Installing null goes back to the stand-in.
void InstallPersonHandsInventory(PersonHandsInventory* inventory);
