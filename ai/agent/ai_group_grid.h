#pragma once
// A square grid of 200 x 200 cells over the whole landscape holding one
// node per group, placed by the group's position. A group that moves is
// moved to its new cell by the revalidation, which walks 2,666 cells a
// frame, so that every cell is looked at within 16 frames.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.h"

namespace zrn {

class AIGroup;

class AIGroupGrid {
 public:
  static constexpr int32_t kCellsPerSide = 200;
  static constexpr int32_t kCellCount = kCellsPerSide * kCellsPerSide;
  static constexpr int32_t kCellsPerStep = 2666;
  static_assert(kCellCount % 64 == 0, "the occupied bits fill whole words");

  // A side of 0 or less (no landscape) is taken as 1 m.
  explicit AIGroupGrid(float worldSize);

  // The cell of a point: each axis clamped to the landscape's side.
  int32_t CellOf(const Vector3& point) const;
  void Insert(AIGroup& group);
  void Remove(AIGroup& group);
  void Revalidate();
  // Appends every group horizontally closer to the point than the radius.
  void GroupsInRadius(const Vector3& point, float radius, std::vector<AIGroup*>& out) const;

  float WorldSize() const { return worldSize_; }
  // The cell a group is filed in; -1 when it is not.
  int32_t CellOfGroup(const AIGroup& group) const;

 private:
  int32_t Axis(float coordinate) const;
  void File(AIGroup& group, int32_t cell);
  void TakeOut(const AIGroup& group, int32_t cell);
  void MarkEmpty(int32_t cell);
  void RevalidateCell(int32_t cell);
  bool Occupied(int32_t cell) const {
    return (occupied_[static_cast<size_t>(cell) / 64] >> (static_cast<uint32_t>(cell) % 64)) & 1u;
  }

  float worldSize_;
  int32_t cursor_ = 0;
  std::vector<std::vector<AIGroup*>> cells_;
  // One bit a cell, set while the cell holds a group: the revalidation
  // passes over the empty cells, nearly all of them, without reading
  // their lists.
  std::vector<uint64_t> occupied_;
  std::unordered_map<const AIGroup*, int32_t> nodes_;
};

}  // namespace zrn
