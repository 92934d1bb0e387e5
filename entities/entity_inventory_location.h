#pragma once
// Where the inventory layer keeps an AI entity's current inventory
// location. An AI entity a creation message puts into the world lies on
// the ground there; until the inventory layer installs its answer the
// stand-in keeps nothing and says so once in the report log.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class EntityAI;

class EntityInventoryLocations {
 public:
  virtual ~EntityInventoryLocations() = default;
  // The entity's current location becomes the ground at the place: type 1,
  // no parent, the entity itself as the item, slot, proxy, row and column -1.
  virtual void SetGroundLocation(EntityAI& entity, const Vector3& position, const Quaternion& orientation) = 0;
};

// The installed answer, or the stand-in; never null.
EntityInventoryLocations& CurrentEntityInventoryLocations();
// Installing null goes back to the stand-in.
void InstallEntityInventoryLocations(EntityInventoryLocations* locations);
