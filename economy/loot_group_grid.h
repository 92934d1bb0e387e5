#pragma once
// A uniform grid over the horizontal squares of loot groups' cylinders, so
// that the group at a position and the groups overlapping a group are found
// among a few neighbours instead of the whole list. Each cell lists the
// groups whose (slightly widened) square touches it, in list order, so the
// first match in a cell is the first match of the whole list. Groups that
// would cover too many cells, or whose place is not finite, are kept apart
// and tested on every query.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"

class WRLoot_Group;

class LootGroupGrid {
 public:
  // Indexes the groups as they stand; moving or resizing one needs a new
  // build.
  void Build(const std::vector<std::unique_ptr<WRLoot_Group>>& groups);
  void Clear();

  // The index of the first group whose cylinder holds the position; -1 when
  // none.
  int32_t FindFirstContaining(const std::vector<std::unique_ptr<WRLoot_Group>>& groups,
                              const Vector3& at) const;
  // Every group other than group that may overlap it, in ascending index
  // order (a superset of the overlapping ones).
  void OverlapCandidates(uint32_t group, std::vector<uint32_t>& out);

 private:
  struct Box {
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cell range, inclusive
  };
  int32_t CellOf(float value, float origin, int32_t cells) const;

  std::vector<Box> boxes_;
  std::vector<uint8_t> apart_;  // per group: kept in the apart list
  std::vector<uint32_t> apartList_;
  std::vector<uint32_t> cellStart_;  // cells + 1 offsets into cellGroups_
  std::vector<uint32_t> cellGroups_;
  std::vector<uint32_t> seenStamp_;
  uint32_t stamp_ = 0;
  float originX_ = 0.0f;
  float originZ_ = 0.0f;
  float cellSize_ = 1.0f;
  int32_t cellsX_ = 0;
  int32_t cellsZ_ = 0;
  size_t groupCount_ = 0;
};
