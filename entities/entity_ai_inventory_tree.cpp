// The inventory tree of an entity: its enumeration, the lock word, the
// hooks parents and items call on each other, the location records and
// the setters of its state.

#include <algorithm>
#include <string>

#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "entities/inventory_conditions.h"
#include "entities/inventory_tree.h"

namespace inventory_tree {

// Only writes the log line; ending the walk is left to the caller.
void ReportTooDeep(const EntityAI& root) {
  LstF("%s: its inventory passes %d levels or holds itself; the walk goes no deeper", root.GetDebugName(),
       kMaxDepth);
}

}  // namespace inventory_tree

// --- enumeration ------------------------------------------------------------------------------------

void EntityAI::VisitInventoryChildren(const std::function<void(Entity&)>& visit) const {
  // The visitor's result tells VisitDirectChildren whether to stop. The callback taken here has no
  // such result, so false is returned to reach all children.
  VisitDirectChildren(*this, [&visit](EntityAI& child) {
    visit(child);
    return false;
  });
}

// The result holds plain pointers that keep nothing alive, so it must not outlast a change that
// could delete an entity in it.
std::vector<EntityAI*> EntityAI::ListInventory(Enumeration mode) {
  std::vector<EntityAI*> listed;
  const auto add = [&listed](EntityAI& entity) {
    listed.push_back(&entity);
    return false;
  };
  switch (mode) {
    case Enumeration::kPreOrder:
      VisitInventoryPreOrder(*this, add);
      break;
    case Enumeration::kPostOrder:
      VisitInventoryPostOrder(*this, add);
      break;
    case Enumeration::kBottomUp:
      VisitInventoryBottomUp(*this, add);
      break;
    case Enumeration::kBreadthFirst: {
      listed.push_back(this);
      // The list is its own queue: next walks it while children are added at the end. A holding B
      // and C, with D inside B, gives A, B, C, D. Nothing checks for repeats, so the size limit is
      // what ends the loop when an entity holds itself. Indexing is needed because push_back may
      // move the vector's storage.
      for (size_t next = 0; next < listed.size() && listed.size() < kMaxBreadthFirst; ++next) {
        VisitDirectChildren(*listed[next], [&listed](EntityAI& child) {
          listed.push_back(&child);
          return listed.size() >= kMaxBreadthFirst;
        });
      }
      break;
    }
  }
  return listed;
}

// The first slot in the order of the item's type that passes the test wins. The location is
// written only on success.
bool EntityAI::FindFreeAttachmentLocation(EntityAI& item, InventoryLocation& location) {
  const EntityAIType* const itemType = item.GetAIType();
  if (itemType == nullptr) return false;
  for (int32_t i = 0; i < itemType->GetInventorySlotCount(); ++i) {
    const int32_t slot = itemType->GetInventorySlot(i);
    if (!TestAddAttachmentEx(&item, slot, true, true)) continue;
    location.SetAttachment(this, &item, slot);
    return true;
  }
  return false;
}

bool EntityAI::FindFreeCargoLocation(EntityAI& item, InventoryLocation& location) {
  return cargo_ != nullptr && CanAddEntityInCargo(&item) && cargo_->FindLocationFor(item, location);
}

// The search comes before the permission check because that check needs the row and column found.
// When the check refuses, the location may already be filled in, so it must not be used after a
// false result.
bool EntityAI::FindFreeProxyCargoLocation(EntityAI& item, int32_t proxy, InventoryLocation& location) {
  const Cargo* const cargo = GetProxyCargo(proxy);
  if (cargo == nullptr || !cargo->FindLocationFor(item, location)) return false;
  return CanAddEntityInProxyCargo(&item, proxy, location.row, location.col);
}

// Goes down through the held items first, so an item is marked for sending before its holder.
void EntityAI::SendInventoryState() {
  if (cargo_ != nullptr) {
    cargo_->AnyItem([](EntityAI& item) {
      item.SendInventoryState();
      return false;
    });
  }
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item) attachment.item->SendInventoryState();
  }
  MarkNetworkDirty(0);
}

// --- the lock word ----------------------------------------------------------------------------------

void EntityAI::LockInventory(uint32_t mask) {
  // Each bit is a lock of its own, and the inventory counts as unlocked only at 0. Setting 1 and
  // then 2 gives 3; clearing 1 leaves 2, still locked.
  MarkNetworkDirty(0);
  *lockWord_ |= mask;
}

void EntityAI::UnlockInventory(uint32_t mask) {
  MarkNetworkDirty(0);
  *lockWord_ &= ~mask;
}

bool EntityAI::LockInventoryWithKey(EntityAI& key) {
  if (!CanLockInventoryWithKey(key)) return false;
  // The event marks the step from no lock to some lock. Adding the key lock to a word that already
  // has another bit raises nothing, yet the method still returns true.
  const bool wasUnlocked = InventoryLockWord() == 0;
  LockInventory(kKeyLock);
  if (wasUnlocked && InventoryLockWord() != 0) {
    static const int32_t kInventoryLocked = EntityEventTypeFromName("InventoryLocked");
    RaiseInventoryEvent(kInventoryLocked, key, -1);
  }
  MarkNetworkDirty(0);
  return true;
}

bool EntityAI::UnlockInventoryWithKey(EntityAI& key) {
  if (!CanUnlockInventoryWithKey(key)) return false;
  // If another lock bit remains, the word stays above 0 and no event is raised, though the key
  // lock itself is gone and the result is true.
  const bool wasLocked = InventoryLockWord() != 0;
  UnlockInventory(kKeyLock);
  if (wasLocked && InventoryLockWord() == 0) {
    static const int32_t kInventoryUnlocked = EntityEventTypeFromName("InventoryUnlocked");
    RaiseInventoryEvent(kInventoryUnlocked, key, -1);
  }
  MarkNetworkDirty(0);
  return true;
}

// --- hooks ------------------------------------------------------------------------------------------

void EntityAI::OnTakenIntoHands(EntityAI& person) {
  // Both sides are marked for sending, since the item has a new parent and the person has new
  // content.
  SetHierarchyParent(&person);
  MarkNetworkDirty(0);
  person.MarkNetworkDirty(0);
}

void EntityAI::OnReleasedFromHands(EntityAI& person) {
  MarkNetworkDirty(0);
  person.MarkNetworkDirty(0);
}

void EntityAI::RestoreSimulation() {
  // Only switches simulation on, for types that require it; for others the current setting stands.
  if (aiType_ != nullptr && aiType_->Inventory().simulationRequired) SetSimulationDisabled(false);
  MarkNetworkDirty(0);
}

// --- locations and setters ------------------------------------------------------------------------

void EntityAI::SetInventoryLocationCopy(const InventoryLocation& location) {
  // This copy is the fallback that LocationToSend uses while currentLocation_ is not valid.
  networkLocation_ = location;
  MarkNetworkDirty(0);
}

// The person an inventory parent belongs to: the parent itself or the first
// person up its hierarchy; null for none.
EntityAI* EntityAI::OwningPerson(EntityAI* parent) {
  Entity* at = parent;
  // The depth limit ends the walk even if the parent links form a ring.
  for (int32_t depth = 0; at != nullptr && depth <= kMaxHierarchyDepth; ++depth) {
    if (at->IsKindOf(NetworkObjectKind::Person)) return static_cast<EntityAI*>(at);
    at = at->HierParent();
  }
  return nullptr;
}

// Raises the counter of this entity and of the AI entities above it, so a holder's counter also
// moves when something deep inside it changes. Ancestors of other kinds are not counted but the
// walk continues past them.
void EntityAI::NoteInventoryChanged() {
  Entity* at = this;
  for (int32_t depth = 0; at != nullptr && depth <= kMaxHierarchyDepth; ++depth) {
    if (at->IsKindOf(NetworkObjectKind::EntityAI)) ++static_cast<EntityAI*>(at)->inventoryGeneration_;
    at = at->HierParent();
  }
}

// Cuts the link to the old parent and tells the old and new owning persons. True comes back in one
// case only: same owner, item leaving its parent, and parentFollows set. The old link is then
// still in place, for the caller to replace. A move from the ground to a person raises only
// InventoryIn.
bool EntityAI::UpdateInventoryOwner(EntityAI* previousParent, EntityAI* newParent, bool parentFollows) {
  // The link counts as the old parent's only while it still points there, so a parent that was
  // already replaced is not cut off.
  const bool leavesParent = previousParent != nullptr && previousParent != newParent && HierParent() == previousParent;
  // Only a change of the owning person is news to the owners: a move
  // between two containers of one person tells nobody.
  EntityAI* const oldOwner = OwningPerson(previousParent);
  EntityAI* const newOwner = OwningPerson(newParent);
  if (oldOwner == newOwner && leavesParent && parentFollows) return true;
  if (leavesParent) SetHierarchyParent(nullptr);
  if (oldOwner == newOwner) return false;
  // The handlers run outside code that may drop the last other reference to this item; this one
  // keeps it alive until the method returns.
  const Ref<EntityAI> kept(this);
  // The new owner is told first, the old one second, and both events carry the new parent.
  if (newOwner != nullptr) {
    newOwner->OnInventoryEntered(*this);
    static const int32_t kInventoryIn = EntityEventTypeFromName("InventoryIn");
    newOwner->RaiseEventWithArgs(kInventoryIn, this, newParent);
  }
  if (oldOwner != nullptr) {
    oldOwner->OnInventoryLeft(*this);
    static const int32_t kInventoryOut = EntityEventTypeFromName("InventoryOut");
    oldOwner->RaiseEventWithArgs(kInventoryOut, this, newParent);
  }
  return false;
}


void EntityAI::SetTargetCategory(const char* name) {
  targetCategory_ = CurrentEntityWorld().GetTargetCategories().Register(name);
}

void EntityAI::SetSpecialAIBehaviour(const char* name) {
  // A null or empty name is stored as 0 without hashing, which clears an earlier behaviour.
  specialAIBehaviour_ = name != nullptr && name[0] != '\0' ? CalcNameHash(name) : 0;
}
