// What may enter and leave an entity's attachments, cargo and proxy
// cargos, their changes, and new items made straight into them.

#include <algorithm>
#include <utility>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_network.h"
#include "entities/inventory_conditions.h"
#include "entities/proxy_types.h"

namespace entity_ai_capabilities {

// The rank SlotPriority gives a slot that the holder's type does not list. The attachment order is
// ascending, so such a slot sorts after every listed one with a priority below 128.
constexpr int32_t kUnlistedSlotPriority = 128;
// The slot ids of a type are small; -1 is none.
constexpr int32_t kNoSlot = -1;

// Asks the item's side of an attachment: the slots its own type says it fits. CanAttachInSlot
// pairs it with TypeHasAttachmentSlot, which asks the holder's side, and both must agree.
bool TypeListsSlot(const EntityAIType& type, int32_t slot) {
  for (int32_t i = 0; i < type.GetInventorySlotCount(); ++i) {
    if (type.GetInventorySlot(i) == slot) return true;
  }
  return false;
}

// The holder's side of the same question, answered from the attachments its type configures.
bool TypeHasAttachmentSlot(const EntityAIType& type, int32_t slot) {
  for (const AttachmentSlotInfo& info : type.Inventory().attachments) {
    if (info.slotId == slot) return true;
  }
  return false;
}

// One matching entry is enough. An empty list matches nothing, so a caller for which an empty list
// means "no restriction" must test the size first, as CanReceiveIntoCargo does.
bool ListsClass(const AutoArray<RString>& classes, const EntityAI& item) {
  for (const RString& name : classes) {
    if (IsKindOfClass(item, name.CStr())) return true;
  }
  return false;
}

}  // namespace entity_ai_capabilities

namespace capabilities = entity_ai_capabilities;

// A slot of 0 or more adds the slot's name to the event's arguments. The cargo paths pass -1, and
// their handlers get the item alone.
void EntityAI::RaiseInventoryEvent(int32_t event, EntityAI& item, int32_t slot) {
  if (slot >= 0) {
    OnEventWithObjectAndText(event, &item, CurrentInventorySlots().SlotName(slot));
  } else {
    OnEventWithObject(event, &item);
  }
}

// Handlers receive the entity itself first, then the previous parent, then the new one.
void EntityAI::RaiseLocationEvent(int32_t event, EntityAI* previousParent, EntityAI* newParent) {
  RaiseEventWithArgs(event, previousParent, newParent);
}

// CreateWith calls this before the item has its place, so InventoryParent cannot be counted on
// here, and the future holder comes in as an argument to be marked for the network along with the
// item.
void EntityAI::OnCreatedInInventory(EntityAI& parent) {
  static const int32_t kInit = EntityEventTypeFromName("Init");
  OnEvent(kInit);
  MarkNetworkDirty(0);
  parent.MarkNetworkDirty(0);
}

// Works only once the item is placed, because the holder is found through InventoryParent. It
// announces when the holder's id has a creator and the item's has none: with a holder's creator of
// 3, an item with creator 0 is announced and one with creator 3 is not.
void EntityAI::AnnounceCreatedInInventory() {
  const EntityAI* const parent = InventoryParent();
  if (parent == nullptr || parent->GetNetworkId().creator == 0 || GetNetworkId().creator != 0) return;
  CurrentEntityNetwork().AnnounceCreatedInInventory(*this);
}

// --- what may enter ---------------------------------------------------------------------------------

bool EntityAI::AcceptsItemClass(const EntityAI& item) const {
  // Both types must be present. Callers rely on this: after a true answer they use aiType_ with no
  // null test of their own.
  if (aiType_ == nullptr || item.GetAIType() == nullptr) return false;
  return IsKindOfClass(item, aiType_->Cargo().cargoClass.CStr());
}

// Keeps the inventory a tree. An item that already holds this entity, directly or through others,
// must not go inside it, or the walks up and down the hierarchy would never end.
bool EntityAI::IsSelfOrAncestor(const EntityAI& item) const {
  const EntityAI* link = this;
  for (int depth = 0; link != nullptr; ++depth, link = link->InventoryParent()) {
    if (link == &item) return true;
    // The link is compared before the depth is tested, so with a limit of N the link at depth N +
    // 1 is still looked at. Past that the walk answers true, which the callers take as a refusal.
    if (depth > kMaxHierarchyDepth) {
      LstF("%s: the entities holding it pass %d levels or loop; nothing more may enter it", GetDebugName(),
           kMaxHierarchyDepth);
      return true;
    }
  }
  return false;
}

// The inventory location is asked first. The hierarchy parent is the fallback, both for places
// outside these four and for a location whose parent link no longer resolves. A parent that is not
// an EntityAI gives null.
const EntityAI* EntityAI::InventoryParent() const {
  switch (currentLocation_.type) {
    case InventoryPlace::kAttachment:
    case InventoryPlace::kCargo:
    case InventoryPlace::kHands:
    case InventoryPlace::kProxyCargo:
      if (const EntityAI* const holder = currentLocation_.parent.Get()) return holder;
      break;
    default:
      break;
  }
  const Entity* const parent = HierParent();
  return parent != nullptr && parent->IsEntityAI() ? static_cast<const EntityAI*>(parent) : nullptr;
}

// Tests the item against this entity's rules only; whether there is room for it is TestCargo's
// question to the cargo. The lock word refuses everything while it is not zero.
bool EntityAI::CanReceiveIntoCargo(const EntityAI& item) const {
  if (InventoryLockWord() != 0 || !AcceptsItemClass(item)) return false;
  if (IsSelfOrAncestor(item)) return false;
  // aiType_ is not null here, since AcceptsItemClass has returned false in that case. This line
  // has to stay below that test.
  const CargoConfig& config = aiType_->Cargo();
  // In single item mode one item fills the cargo whatever its size: with a count of 1 the next is
  // refused even where cells are free.
  if (config.cargoSingleItemMode && cargo_ != nullptr && cargo_->Count() > 0) return false;
  // An empty include list admits every class and an empty exclude list refuses none. A class
  // matched by both lists is refused, as the excludes are tested after the includes.
  if (config.cargoIncludes.Size() > 0 && !capabilities::ListsClass(config.cargoIncludes, item)) return false;
  if (config.cargoExcludes.Size() > 0 && capabilities::ListsClass(config.cargoExcludes, item)) return false;
  return true;
}

// Asks whether this entity's own cargo may be used where the entity now lies. Only lying in
// another's cargo or proxy cargo brings in the cargo's own rule; attached, in hands or without a
// hierarchy parent, the answer is true.
bool EntityAI::OwnedCargoAccessible() const {
  if (cargo_ == nullptr || HierParent() == nullptr) return true;
  const int32_t where = currentLocation_.type;
  if (where != InventoryPlace::kCargo && where != InventoryPlace::kProxyCargo) return true;
  return cargo_->AllowsOwnedCargoManipulation();
}

// A type without configured keys cannot be locked by key at all. The condition is asked only for a
// key whose class is listed.
bool EntityAI::CanLockInventoryWithKey(EntityAI& key) {
  if (aiType_ == nullptr || aiType_->Cargo().cargoKeys.Size() == 0) return false;
  return capabilities::ListsClass(aiType_->Cargo().cargoKeys, key) && ConditionLock(this, &key);
}

bool EntityAI::CanUnlockInventoryWithKey(EntityAI& key) {
  if (aiType_ == nullptr || aiType_->Cargo().cargoKeys.Size() == 0) return false;
  return capabilities::ListsClass(aiType_->Cargo().cargoKeys, key) && ConditionUnlock(this, &key);
}

// --- attachments ------------------------------------------------------------------------------------

bool EntityAI::SetSlotLock(int32_t slot, bool locked) {
  // attachmentLocks_ holds each locked slot once. Locking a slot twice adds no second entry, so
  // one unlock is enough to free it.
  const auto found = std::find(attachmentLocks_.begin(), attachmentLocks_.end(), slot);
  if (locked) {
    if (found == attachmentLocks_.end()) attachmentLocks_.push_back(slot);
  } else {
    // Unlocking a slot that was not locked changes nothing, so it reports false and leaves the
    // network state unmarked.
    if (found == attachmentLocks_.end()) return false;
    attachmentLocks_.erase(found);
  }
  MarkNetworkDirty(0);
  return true;
}

// Item and slot must match in the same entry: an item attached in slot 4 gives false when asked
// for in slot 5.
bool EntityAI::HasAttachmentEx(const EntityAI* item, int32_t slot) const {
  if (item == nullptr) return false;
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item.Get() == item && attachment.slot == slot) return true;
  }
  return false;
}

// A lower number comes earlier in attachments_, which AddAttachment sorts by this value.
int32_t EntityAI::SlotPriority(int32_t slot) const {
  if (aiType_ != nullptr) {
    for (const AttachmentSlotInfo& info : aiType_->Inventory().attachments) {
      if (info.slotId == slot) return info.priority;
    }
  }
  return capabilities::kUnlistedSlotPriority;
}

// freeOnly decides what an occupied slot means. Adding passes true and is refused; placing and
// swapping pass false, because the present occupant is expected to leave.
bool EntityAI::TestAddAttachmentEx(EntityAI* item, int32_t slot, bool freeOnly, bool withConditions) {
  if (item == nullptr) return false;
  if (freeOnly && FindAttachment(slot) != nullptr) return false;
  return CanAttachInSlot(item, slot, withConditions);
}

// Does not look at whether the slot is occupied, which is left to TestAddAttachmentEx. The lock,
// slot and hierarchy tests run first, and the attach condition is asked last and only on request.
bool EntityAI::CanAttachInSlot(EntityAI* item, int32_t slot, bool withConditions) {
  if (item == nullptr || InventoryLockWord() != 0) return false;
  if (std::find(attachmentLocks_.begin(), attachmentLocks_.end(), slot) != attachmentLocks_.end()) return false;
  const EntityAIType* const itemType = item->GetAIType();
  if (itemType == nullptr || slot == capabilities::kNoSlot || !capabilities::TypeListsSlot(*itemType, slot)) {
    return false;
  }
  if (IsSelfOrAncestor(*item)) return false;
  if (aiType_ == nullptr || !capabilities::TypeHasAttachmentSlot(*aiType_, slot)) return false;
  return !withConditions || ConditionAttach(this, item);
}

bool EntityAI::TestAddAttachment(EntityAI* item, bool freeOnly, bool withConditions) {
  if (item == nullptr || InventoryLockWord() != 0 || item->GetAIType() == nullptr) return false;
  const EntityAIType& itemType = *item->GetAIType();
  // Tries the slots in the order of the item's type and stops at the first that passes, so one
  // usable slot is enough.
  for (int32_t i = 0; i < itemType.GetInventorySlotCount(); ++i) {
    if (TestAddAttachmentEx(item, itemType.GetInventorySlot(i), freeOnly, withConditions)) return true;
  }
  return false;
}

bool EntityAI::CanAddAttachment(EntityAI* item) { return TestAddAttachment(item, true, true); }

bool EntityAI::CanAddAttachmentEx(EntityAI* item, int32_t slot) { return TestAddAttachmentEx(item, slot, true, true); }

bool EntityAI::CanPlaceAttachment(EntityAI* item) { return TestAddAttachment(item, false, true); }

bool EntityAI::CanPlaceAttachmentEx(EntityAI* item, int32_t slot) {
  return TestAddAttachmentEx(item, slot, false, true);
}

// Takes the first slot that both types list and that is empty, in the order of the item's type.
// With item slots 3, 7 and 9, a holder that lists 7 and 9 and has 7 filled uses 9.
bool EntityAI::AddAttachment(EntityAI& item) {
  const EntityAIType* const itemType = item.GetAIType();
  if (itemType == nullptr || aiType_ == nullptr) return false;
  for (int32_t i = 0; i < itemType->GetInventorySlotCount(); ++i) {
    const int32_t slot = itemType->GetInventorySlot(i);
    if (!capabilities::TypeHasAttachmentSlot(*aiType_, slot) || FindAttachment(slot) != nullptr) continue;
    if (AddAttachment(item, slot)) return true;
  }
  return false;
}

// Checks only that the item's type lists the slot. That the holder has the slot, and that it is
// unlocked and free, is for the caller to settle first, as CreateAttachmentEx does through
// CanAddAttachmentEx.
bool EntityAI::AddAttachment(EntityAI& item, int32_t slot) {
  const EntityAIType* const itemType = item.GetAIType();
  if (itemType == nullptr || slot == capabilities::kNoSlot || !capabilities::TypeListsSlot(*itemType, slot)) {
    return false;
  }
  item.MarkNetworkDirty(0);
  // The entry's counted reference is what keeps the item alive while it is attached.
  attachments_.push_back({slot, Ref<EntityAI>(&item)});
  WakeStep();
  NoteInventoryChanged();
  // The location is set before the event and the hooks, because InventoryParent reads it to find
  // this holder.
  InventoryLocation location;
  location.SetAttachment(this, &item, slot);
  item.SetCurrentInventoryLocation(std::move(location));
  // Stable: equal priorities keep the order of attaching.
  std::stable_sort(attachments_.begin(), attachments_.end(),
                   [this](const EntityAttachment& a, const EntityAttachment& b) {
                     // Ascending order: with attachments of priority 10 and 30 present, a new one
                     // of priority 20 ends up between them. The sort moves entries, so an index
                     // into attachments_ taken before it no longer holds.
                     return SlotPriority(a.slot) < SlotPriority(b.slot);
                   });
  static const int32_t kItemAttached = EntityEventTypeFromName("ItemAttached");
  RaiseInventoryEvent(kItemAttached, item, slot);
  item.OnItemAttached(*this);
  OnAttachmentAdded(item);
  return true;
}

bool EntityAI::CanRemoveAttachment(EntityAI* item) {
  // HasAttachment is tested before the condition, so ConditionDetach is asked only about an item
  // that is attached here.
  return item != nullptr && InventoryLockWord() == 0 && HasAttachment(item) && ConditionDetach(this, item);
}

bool EntityAI::RemoveAttachment(EntityAI& item) {
  const int32_t index = FindAttachmentIndex(&item);
  if (index < 0) return false;
  // Held through the hooks after the entry lets it go.
  const Ref<EntityAI> kept(&item);
  // The slot has to be read before the erase, which removes the entry; the event below still needs
  // it for the slot's name.
  const int32_t slot = attachments_[static_cast<size_t>(index)].slot;
  attachments_.erase(attachments_.begin() + index);
  NoteInventoryChanged();
  static const int32_t kItemDetached = EntityEventTypeFromName("ItemDetached");
  RaiseInventoryEvent(kItemDetached, item, slot);
  item.OnItemDetached(*this);
  OnAttachmentRemoved(item);
  return true;
}

// The attached item must be allowed to leave and the incoming one must fit the very slot it
// leaves. That slot is still occupied during the test, hence freeOnly is false.
bool EntityAI::CanSwapAttachment(EntityAI& attached, EntityAI& incoming) {
  const int32_t index = FindAttachmentIndex(&attached);
  if (InventoryLockWord() != 0 || index < 0 || !ConditionDetach(this, &attached)) return false;
  return TestAddAttachmentEx(&incoming, attachments_[static_cast<size_t>(index)].slot, false, true);
}

// --- cargo ------------------------------------------------------------------------------------------

bool EntityAI::HasEntityInCargoEx(const EntityAI* item, int32_t row, int32_t column) const {
  return cargo_ != nullptr && cargo_->HasEntityAt(item, row, column);
}

// A null row means "anywhere there is room"; otherwise row and column must both be given, since
// column is read without a test of its own. The conditions are asked only after the class rules
// and the room have passed.
bool EntityAI::TestCargo(EntityAI* item, const int32_t* row, const int32_t* column) {
  if (item == nullptr || cargo_ == nullptr || !CanReceiveIntoCargo(*item)) return false;
  const bool room = row != nullptr ? cargo_->CanAddEntityAt(*item, *row, *column) : cargo_->CanAddEntity(*item);
  return room && OwnedCargoAccessible() && ConditionCargoIn(this, item) && ConditionIntoInventory(item, this);
}

bool EntityAI::CanAddEntityInCargo(EntityAI* item) { return TestCargo(item, nullptr, nullptr); }

bool EntityAI::CanAddEntityInCargoEx(EntityAI* item, int32_t row, int32_t column) {
  return TestCargo(item, &row, &column);
}

// The shared end of every cargo addition. A null row lets the cargo choose the cell, a proxy of 0
// or more goes through the proxy variant, and anything else uses the given cell. handed reaches
// only that last variant. It makes none of the CanAdd tests, so callers run them beforehand.
bool EntityAI::PlaceInCargo(Cargo& cargo, EntityAI& item, int32_t proxy, const int32_t* row,
                            const int32_t* column, Ref<EntityAI>* handed) {
  bool placed = false;
  if (row == nullptr) {
    placed = cargo.AddEntity(this, item);
  } else if (proxy >= 0) {
    placed = cargo.AddEntityAtProxy(this, item, proxy, *row, *column);
  } else {
    placed = cargo.AddEntityAt(this, item, *row, *column, handed);
  }
  // A refused placement ends here: no event is raised and neither side is marked for the network.
  if (!placed) return false;
  item.MarkNetworkDirty(0);
  MarkNetworkDirty(0);
  static const int32_t kCargoIn = EntityEventTypeFromName("CargoIn");
  RaiseInventoryEvent(kCargoIn, item, -1);
  return true;
}

bool EntityAI::AddEntityInCargo(EntityAI& item) {
  return cargo_ != nullptr && PlaceInCargo(*cargo_, item, -1, nullptr, nullptr);
}

bool EntityAI::AddEntityInCargoEx(EntityAI& item, int32_t row, int32_t column) {
  return cargo_ != nullptr && PlaceInCargo(*cargo_, item, -1, &row, &column);
}

bool EntityAI::AddEntityInCargoEx(EntityAI& item, int32_t row, int32_t column,
                                  Ref<EntityAI>& handed) {
  return cargo_ != nullptr && PlaceInCargo(*cargo_, item, -1, &row, &column, &handed);
}

bool EntityAI::CanRemoveEntityInCargo(EntityAI* item) {
  return item != nullptr && InventoryLockWord() == 0 && cargo_ != nullptr && cargo_->CanRemoveEntity(*item) &&
         ConditionCargoOut(this, item);
}

// The cell plays no part in the answer, which depends on the item alone.
bool EntityAI::CanRemoveEntityInCargoEx(EntityAI* item, int32_t, int32_t) { return CanRemoveEntityInCargo(item); }

bool EntityAI::RemoveEntityInCargo(EntityAI& item) {
  if (cargo_ == nullptr) return false;
  // The entry's reference keeps the item through the hooks below.
  const Ref<EntityAI> kept = cargo_->TakeEntity(this, item);
  // An empty reference means the cargo did not give the item up, so neither event nor hook
  // follows.
  if (!kept) return false;
  static const int32_t kCargoOut = EntityEventTypeFromName("CargoOut");
  RaiseInventoryEvent(kCargoOut, item, -1);
  OnCargoRemoved(item);
  return true;
}

// The taken reference is dropped on return, so the item is destroyed here if nothing else holds
// it. TakeEntityInCargoEx suits a caller that still needs the item.
bool EntityAI::RemoveEntityInCargoEx(EntityAI& item, int32_t row, int32_t column) {
  return static_cast<bool>(TakeEntityInCargoEx(item, row, column));
}

// Hands the cargo's reference on to the caller, which keeps the item alive between leaving this
// cell and entering its next place. The event and the hook run before it is returned.
Ref<EntityAI> EntityAI::TakeEntityInCargoEx(EntityAI& item, int32_t row, int32_t column) {
  if (cargo_ == nullptr) return Ref<EntityAI>();
  Ref<EntityAI> kept = cargo_->TakeEntityAt(this, item, row, column);
  if (!kept) return kept;
  static const int32_t kCargoOut = EntityEventTypeFromName("CargoOut");
  RaiseInventoryEvent(kCargoOut, item, -1);
  OnCargoRemoved(item);
  return kept;
}

bool EntityAI::HasEntityInProxyCargo(const EntityAI* item, int32_t proxy, int32_t row, int32_t column) const {
  const Cargo* const cargo = GetProxyCargo(proxy);
  return cargo != nullptr && cargo->HasEntityAt(item, row, column);
}

bool EntityAI::CanRemoveEntityInProxyCargo(EntityAI* item, int32_t proxy, int32_t row, int32_t column) {
  const Cargo* const cargo = GetProxyCargo(proxy);
  return item != nullptr && InventoryLockWord() == 0 && cargo != nullptr && cargo->HasEntityAt(item, row, column) &&
         cargo->CanRemoveEntity(*item) && ConditionCargoOut(this, item);
}

bool EntityAI::RemoveEntityInProxyCargo(EntityAI& item, int32_t proxy, int32_t row, int32_t column) {
  Cargo* const cargo = GetProxyCargo(proxy);
  if (cargo == nullptr) return false;
  // Held until the function returns, so that the item outlives the event and the hook even if the
  // cargo had its last reference.
  const Ref<EntityAI> kept = cargo->TakeEntityAt(this, item, row, column);
  if (!kept) return false;
  static const int32_t kCargoOut = EntityEventTypeFromName("CargoOut");
  RaiseInventoryEvent(kCargoOut, item, -1);
  OnCargoRemoved(item);
  return true;
}

bool EntityAI::CanAddEntityInProxyCargo(EntityAI* item, int32_t proxy, int32_t row, int32_t column) {
  const Cargo* const cargo = GetProxyCargo(proxy);
  return item != nullptr && cargo != nullptr && cargo->CanAddEntityAt(*item, row, column) &&
         ConditionIntoInventory(item, this);
}

bool EntityAI::AddEntityInProxyCargo(EntityAI& item, int32_t proxy, int32_t row, int32_t column) {
  Cargo* const cargo = GetProxyCargo(proxy);
  return cargo != nullptr && PlaceInCargo(*cargo, item, proxy, &row, &column);
}

// --- creation ---------------------------------------------------------------------------------------

template <typename Test, typename Place>
EntityAI* EntityAI::CreateWith(const char* className, Test test, Place place) {
  // A null or empty class name makes nothing.
  if (className == nullptr || className[0] == '\0') return nullptr;
  Object* const made = CurrentEntityWorld().NewVehicle(className);
  if (made == nullptr) return nullptr;
  // Held here; dropped unless it finds its place.
  const Ref<Object> held(made);
  // The kind is tested before the cast below, as a class name can stand for an object that is not
  // an EntityAI.
  if (!made->IsKindOf(NetworkObjectKind::EntityAI)) return nullptr;
  auto& item = static_cast<EntityAI&>(*made);
  // The test comes before the Init event, so an item that is refused is dropped without having
  // raised anything.
  if (!test(item)) return nullptr;
  item.Move(item.CurrentState().Transform());
  item.OnCreatedInInventory(*this);
  // Placing can still fail after the test passed. The item is then released with held, although
  // its Init event has been raised.
  if (!place(item)) return nullptr;
  OnChildAdded(item);
  // Must follow the placing: the announcement finds the holder through the item's inventory
  // location. The raw pointer returned stays valid through the reference held by the item's new
  // place.
  item.AnnounceCreatedInInventory();
  return &item;
}

EntityAI* EntityAI::CreateEntityInCargo(const char* className) {
  // Tested before CreateWith so that no object is made when there is no cargo to put it in.
  if (cargo_ == nullptr) return nullptr;
  return CreateWith(
      className, [this](EntityAI& item) { return CanAddEntityInCargo(&item); },
      [this](EntityAI& item) { return AddEntityInCargo(item); });
}

EntityAI* EntityAI::CreateEntityInCargoEx(const char* className, int32_t row, int32_t column) {
  if (cargo_ == nullptr) return nullptr;
  return CreateWith(
      className, [&](EntityAI& item) { return CanAddEntityInCargoEx(&item, row, column); },
      [&](EntityAI& item) { return AddEntityInCargoEx(item, row, column); });
}

EntityAI* EntityAI::CreateEntityInProxyCargo(const char* className, int32_t proxy, int32_t row, int32_t column) {
  // The same early exit for a proxy index that has no cargo.
  if (GetProxyCargo(proxy) == nullptr) return nullptr;
  return CreateWith(
      className, [&](EntityAI& item) { return CanAddEntityInProxyCargo(&item, proxy, row, column); },
      [&](EntityAI& item) { return AddEntityInProxyCargo(item, proxy, row, column); });
}

EntityAI* EntityAI::CreateAttachment(const char* className) {
  return CreateWith(
      className, [this](EntityAI& item) { return CanAddAttachment(&item); },
      [this](EntityAI& item) { return AddAttachment(item); });
}

EntityAI* EntityAI::CreateAttachmentEx(const char* className, int32_t slot) {
  return CreateWith(
      className, [&](EntityAI& item) { return CanAddAttachmentEx(&item, slot); },
      [&](EntityAI& item) { return AddAttachment(item, slot); });
}

// --- the inventory tree -----------------------------------------------------------------------------

bool EntityAI::HasOwnedEntity(const EntityAI* item) const {
  // Searches the whole tree below this entity, going through the cargo and its contents before the
  // attachments and theirs. The entity itself does not count as owned.
  if (item == nullptr) return false;
  if (cargo_ != nullptr) {
    if (cargo_->HasEntity(item)) return true;
    if (cargo_->AnyItem([item](const EntityAI& held) { return held.HasOwnedEntity(item); })) return true;
  }
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item.Get() == item || attachment.item->HasOwnedEntity(item)) return true;
  }
  return false;
}

// Answers whether some place in the tree would take the item: own cargo, then what the cargo
// holds, then own attachment slots, then what is attached. It does not say which place, and each
// holder applies its own locks and conditions.
bool EntityAI::CanAddOwnedEntity(EntityAI* item) {
  if (item == nullptr) return false;
  if (cargo_ != nullptr) {
    if (CanAddEntityInCargo(item)) return true;
    if (cargo_->AnyItem([item](EntityAI& held) { return held.CanAddOwnedEntity(item); })) return true;
  }
  if (CanAddAttachment(item)) return true;
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item->CanAddOwnedEntity(item)) return true;
  }
  return false;
}

// Asks whether other may take the place of present. The rules for entering this inventory are
// checked first; then present is looked for as an attachment, in the cargo, and last in a proxy
// cargo.
bool EntityAI::CanSwapItem(EntityAI& present, EntityAI& other) {
  if (InventoryLockWord() != 0 || !ConditionIntoInventory(&other, this) || !OwnedCargoAccessible() ||
      !AcceptsItemClass(other) || other.GetAIType() == nullptr) {
    return false;
  }
  if (HasAttachment(&present)) return CanSwapAttachment(present, other);
  if (cargo_ != nullptr && cargo_->CanSwapEntityInCargo(present, other)) return true;
  const InventoryLocation& where = present.CurrentLocation();
  // The location must name this entity as the parent, since a proxy index means something only
  // together with its holder. The cell is then checked against the cargo itself.
  if (where.type == InventoryPlace::kProxyCargo && where.parent.Get() == this) {
    const Cargo* const proxy = GetProxyCargo(where.pxy);
    if (proxy != nullptr && proxy->HasEntityAt(&present, where.row, where.col)) {
      return proxy->CanSwapEntityInCargo(present, other);
    }
  }
  return false;
}

// Chooses the test by where present is now. On the ground or in hands no further test is made.
bool EntityAI::CanReplaceItem(EntityAI& present, EntityAI& other) {
  const InventoryLocation& where = present.CurrentLocation();
  switch (where.type) {
    case InventoryPlace::kGround:
    case InventoryPlace::kHands:
      return true;
    case InventoryPlace::kAttachment:
      // The slot is still filled by present, so the test must accept an occupied one.
      return ConditionDetach(this, &present) && TestAddAttachmentEx(&other, where.slot, false, true);
    case InventoryPlace::kCargo:
      return CanReceiveIntoCargo(present) && cargo_ != nullptr && cargo_->CanSwapEntityInCargo(present, other) &&
             ConditionCargoIn(this, &present) && ConditionIntoInventory(&present, this);
    case InventoryPlace::kProxyCargo: {
      const Cargo* const proxy = GetProxyCargo(where.pxy);
      return proxy != nullptr && proxy->CanSwapEntityInCargo(present, other) && ConditionIntoInventory(&present, this);
    }
    default:
      return false;
  }
}
