#pragma once
// Where an item is, as the inventory natives and actions hand it around:
// the kind of place, the parent and item, the slot, proxy, row and column
// and, on the ground, the position and orientation. The records are
// copies made for one action; their links hold the two entities while the
// action runs.

#include <cstdint>

#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity_ai.h"
#include "network/manager/inventory_location.h"

struct Matrix4;

namespace game {

struct InventoryLocation : InventoryPlace {
  Ref<EntityAI> parent;
  Ref<EntityAI> item;
  Quaternion dir;

  // The place of each kind.
  void SetGround(EntityAI* what, const Matrix4& transform);
  void SetAttachment(EntityAI* owner, EntityAI* what, int32_t slotId);
  void SetCargo(EntityAI* owner, EntityAI* what, int32_t atRow, int32_t atCol);
  void SetHands(EntityAI* person, EntityAI* what);
  void SetProxyCargo(EntityAI* owner, EntityAI* what, int32_t proxy, int32_t atRow, int32_t atCol);

  // Complete for its type; an attachment without a slot only for a
  // magazine.
  bool IsValid(bool itemIsMagazine = false) const {
    return IsComplete(!parent.IsNull(), !item.IsNull(), itemIsMagazine);
  }
  // Valid, and the item's hierarchy parent is the location's parent (or
  // neither has one).
  bool IsConsistent(bool itemIsMagazine = false) const;
};

// The location-type bits the candidate searches take.
inline constexpr int32_t kLocationMaskHeld = 60;   // attachment, cargo, hands, proxy cargo
inline constexpr int32_t kLocationMaskCargo = 40;  // cargo, proxy cargo

}  // namespace game
