/*
 * Builds, checks and compares the records that say where an item is. The setters go through Place,
 * which clears the indices before the ones that matter are filled in. The validity checks resolve
 * the entity links at the time of the call, so the same record can turn invalid once an entity is
 * gone.
 */
#include "entities/inventory_location.h"

#include "core/math/matrix4.h"
#include "entities/entity_ai.h"
#include "entities/weapons_state.h"

EntityAILink::EntityAILink(EntityAI* entity) : link_(static_cast<Object*>(entity)) {}

// A static object's link (its tracker carries an id) is made anew, as its
// locks pin the object's cell.
EntityAILink& EntityAILink::operator=(EntityAI* entity) {
  // Null does not take this shortcut: clearing a link replaces it.
  if (entity != nullptr && link_.Tracker().GetObjectId() == 0 && Get() == entity) return *this;
  link_ = ObjectLink(static_cast<Object*>(entity));
  return *this;
}

// The link is only ever made from an EntityAI, so its target is one. Cast
// here, where the classes are complete, so that the read makes no call.
EntityAI* EntityAILink::Get() const {
  return static_cast<EntityAI*>(static_cast<Object*>(link_.TargetNetworkObject()));
}

namespace inventory_location {
namespace {

// Leaves pos and dir untouched; of the setters only SetGround writes them. Setters must call this
// before storing their own indices, or the -1 values would overwrite them.
void Place(InventoryLocation& location, int32_t type, EntityAI* parent, EntityAI* item) {
  location.type = type;
  location.parent = parent;
  location.item = item;
  location.slot = -1;
  location.pxy = -1;
  location.row = -1;
  location.col = -1;
}

}  // namespace
}  // namespace inventory_location

InventoryLocation InventoryLocation::FromPlace(const InventoryPlace& place, EntityAI* parent, EntityAI* item,
                                               const Quaternion& orientation) {
  InventoryLocation location;
  // Copies only the base part; the links and the orientation are not in it and are set below.
  static_cast<InventoryPlace&>(location) = place;
  location.parent = parent;
  location.item = item;
  location.dir = orientation;
  return location;
}

void InventoryLocation::SetGround(EntityAI* what, const Matrix4& transform) {
  inventory_location::Place(*this, kGround, nullptr, what);
  pos = transform.position;
  dir = QuaternionFromMatrix(transform.orientation);
}

void InventoryLocation::SetAttachment(EntityAI* owner, EntityAI* what, int32_t slotId) {
  inventory_location::Place(*this, kAttachment, owner, what);
  slot = slotId;
}

void InventoryLocation::SetCargo(EntityAI* owner, EntityAI* what, int32_t atRow, int32_t atCol) {
  inventory_location::Place(*this, kCargo, owner, what);
  row = atRow;
  col = atCol;
}

void InventoryLocation::SetHands(EntityAI* person, EntityAI* what) {
  inventory_location::Place(*this, kHands, person, what);
}

void InventoryLocation::SetProxyCargo(EntityAI* owner, EntityAI* what, int32_t proxy, int32_t atRow,
                                      int32_t atCol) {
  inventory_location::Place(*this, kProxyCargo, owner, what);
  pxy = proxy;
  row = atRow;
  col = atCol;
}

bool InventoryLocation::IsValid() const {
  const EntityAI* const what = item.Get();
  // The weapons layer is asked only for an attachment with slot -1, the one case where the answer
  // matters.
  const bool magazine = what != nullptr && type == kAttachment && slot == -1 && CurrentWeaponItems().IsMagazine(*what);
  return IsValid(magazine);
}

bool InventoryLocation::IsValid(bool itemIsMagazine) const {
  return IsComplete(!parent.IsNull(), !item.IsNull(), itemIsMagazine);
}

bool InventoryLocation::IsConsistent(bool itemIsMagazine) const {
  const EntityAI* const what = item.Get();
  if (what == nullptr) return false;
  // A parent that is gone reads as null and so matches an item without a parent; the validity
  // check that follows refuses this for types that need a parent.
  if (static_cast<Entity*>(parent.Get()) != what->HierParent()) return false;
  return IsValid(itemIsMagazine);
}

// Links are compared by what they resolve to now, so two whose entities are gone count as equal.
bool InventoryLocation::operator==(const InventoryLocation& other) const {
  if (type != other.type || parent.Get() != other.parent.Get() || item.Get() != other.item.Get()) return false;
  if (slot != other.slot || row != other.row || col != other.col) return false;
  if (type == kProxyCargo && pxy != other.pxy) return false;
  // Squared distance: 0.05 apart gives 0.0025 and is equal, 0.2 apart gives 0.04 and is not.
  // Equality does not chain, as small steps can add up past the limit.
  if (type == kGround) return (pos - other.pos).SquaredSize() < 0.01f;
  return true;
}
