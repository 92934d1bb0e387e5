#pragma once
// The loot manager: buildings, loot groups and their points over the world,
// and the start-up step that builds the economy's class tree. The groups
// are not built yet: no group is ever found, and the look-up says once that
// nothing is behind it.

#include <cstdint>

#include "core/math/vector3.h"
#include "economy/economy_class.h"

class CentralEconomy;
class ParamClass;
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

  // Reads cfgSpawnableTypes.xml of the current mission folder into the
  // economy's classes; a file that is missing or does not parse adds
  // nothing.
  void ReadSpawnableTypes(CentralEconomy& economy);
  // Builds the class tree below a new root record from the configuration
  // (completed from cfgSpawnableTypes.xml in usage/value mode), reports
  // duplicate names, runs the types export when asked, marks the types
  // ready and lists the classes.
  bool InitTypes(CentralEconomy& economy, const ParamClass& config, EconomyDataMode mode,
                 bool exportTypes);
  // The same over the global configuration, the hive's data mode and the
  // process's "createMissionXML" option.
  bool InitTypes(CentralEconomy& economy);
  bool TypesReady() const { return typesReady_; }
  // The number of loot groups whose category is that index.
  int32_t CountGroupsWithCategory(int32_t category) const;
  // The groups and their loot points, for the cycle report.
  int32_t GroupCount() const { return 0; }
  int32_t SlotCount() const { return 0; }
  int32_t OccupiedCount() const { return 0; }

 private:
  float worldSize_;
  bool typesReady_ = false;
};
