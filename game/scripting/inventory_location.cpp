/*
 * Fills an inventory record for one kind of place at a time and checks a record against the item's
 * real hierarchy. The setters write the type, both links and the coordinates that kind needs,
 * resetting the indices it does not use to -1, so a reused record carries no slot or cell over
 * from its earlier kind.
 */
#include "game/scripting/inventory_location.h"

#include "core/math/matrix4.h"

namespace game {

namespace inventory_location {

void ClearIndices(InventoryLocation& location) {
  location.slot = -1;
  location.pxy = -1;
  location.row = -1;
  location.col = -1;
}

}  // namespace inventory_location

void InventoryLocation::SetGround(EntityAI* what, const Matrix4& transform) {
  type = kGround;
  parent = nullptr;
  item = what;
  inventory_location::ClearIndices(*this);
  pos = transform.position;
  dir = QuaternionFromMatrix(transform.orientation);
}

void InventoryLocation::SetAttachment(EntityAI* owner, EntityAI* what, int32_t slotId) {
  type = kAttachment;
  parent = owner;
  item = what;
  // The position and orientation are not reset here, so they mean nothing for an attachment; the
  // same holds for cargo and hands.
  inventory_location::ClearIndices(*this);
  slot = slotId;
}

void InventoryLocation::SetCargo(EntityAI* owner, EntityAI* what, int32_t atRow, int32_t atCol) {
  type = kCargo;
  parent = owner;
  item = what;
  inventory_location::ClearIndices(*this);
  row = atRow;
  col = atCol;
}

void InventoryLocation::SetHands(EntityAI* person, EntityAI* what) {
  type = kHands;
  parent = person;
  item = what;
  inventory_location::ClearIndices(*this);
}

void InventoryLocation::SetProxyCargo(EntityAI* owner, EntityAI* what, int32_t proxy, int32_t atRow,
                                      int32_t atCol) {
  type = kProxyCargo;
  parent = owner;
  item = what;
  slot = -1;
  pxy = proxy;
  row = atRow;
  col = atCol;
  pos = Vector3{};
  dir = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

bool InventoryLocation::IsConsistent(bool itemIsMagazine) const {
  if (item.IsNull()) return false;
  // A null parent matches only an item without a hierarchy parent, so a ground record for an item
  // still held by someone fails here.
  if (static_cast<Entity*>(parent.Get()) != item->HierParent()) return false;
  return IsValid(itemIsMagazine);
}

}  // namespace game
