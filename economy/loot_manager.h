#pragma once
// The loot manager: buildings, loot groups and their points over the world.
// Not built yet: no group is ever found, and the look-up says once that
// nothing is behind it.

#include "core/math/vector3.h"

class WRLootGroup;

class WRLoot {
 public:
  explicit WRLoot(float worldSize) : worldSize_(worldSize) {}

  // The group whose area holds the position, or null.
  WRLootGroup* FindGroupAt(const Vector3& position);
  // Marks the point at the position occupied (or free) in the group and in
  // the groups linked to it.
  void OccupyPointAt(WRLootGroup& group, const Vector3& position);
  void ReleasePointAt(WRLootGroup& group, const Vector3& position);

  float WorldSize() const { return worldSize_; }

 private:
  float worldSize_;
};
