/*
 * Files groups into a square grid of cells over the ground plane, so that a radius search reads
 * only nearby cells. A bitmap marks the occupied cells and a map remembers the cell each group was
 * filed in. Groups do not report their moves: Revalidate sweeps a window of cells per step and
 * refiles those that have moved, so until then a group is found through its old cell. The grid
 * stores plain pointers, so a group must be removed before it is destroyed.
 */
#include "ai/agent/ai_group_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ai/agent/ai_group.h"

namespace zrn {

AIGroupGrid::AIGroupGrid(float worldSize)
    : worldSize_(worldSize > 0.0f && std::isfinite(worldSize) ? worldSize : 1.0f),
      cells_(kCellCount),
      occupied_((kCellCount + 63) / 64, 0) {}

// Updates the cell, its bit and the map together. The group must not be in a cell already, as the
// old one is not cleared here.
void AIGroupGrid::File(AIGroup& group, int32_t cell) {
  cells_[static_cast<size_t>(cell)].push_back(&group);
  occupied_[static_cast<size_t>(cell) / 64] |= uint64_t{1} << (static_cast<uint32_t>(cell) % 64);
  nodes_[&group] = cell;
}

void AIGroupGrid::MarkEmpty(int32_t cell) {
  occupied_[static_cast<size_t>(cell) / 64] &= ~(uint64_t{1} << (static_cast<uint32_t>(cell) % 64));
}

void AIGroupGrid::TakeOut(const AIGroup& group, int32_t cell) {
  std::vector<AIGroup*>& groups = cells_[static_cast<size_t>(cell)];
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != &group) continue;
    groups[i] = groups.back();
    groups.pop_back();
    break;
  }
  if (groups.empty()) MarkEmpty(cell);
}

int32_t AIGroupGrid::Axis(float coordinate) const {
  float ratio = coordinate / worldSize_;
  // A non-finite position files in the first cell rather than nowhere.
  if (!(ratio >= 0.0f)) ratio = 0.0f;
  // Coordinates beyond the far edge land in the last cell. The rounding below picks the nearest
  // index: with 4 cells per side, a ratio of 0.5 gives 3 * 0.5 + 0.5 = 2.
  ratio = std::min(ratio, 1.0f);
  return static_cast<int32_t>(static_cast<float>(kCellsPerSide - 1) * ratio + 0.5f);
}

int32_t AIGroupGrid::CellOf(const Vector3& point) const { return Axis(point.z) + Axis(point.x) * kCellsPerSide; }

void AIGroupGrid::Insert(AIGroup& group) { File(group, CellOf(group.Position())); }

void AIGroupGrid::Remove(AIGroup& group) {
  const auto found = nodes_.find(&group);
  if (found == nodes_.end()) return;
  // The recorded cell is used, not one computed from the position, since the group may have moved
  // since it was filed.
  const int32_t cell = found->second;
  nodes_.erase(found);
  TakeOut(group, cell);
}

void AIGroupGrid::Revalidate() {
  // The window of cells this step looks at, a bit word at a time; only
  // the occupied cells are read.
  int32_t cell = cursor_;
  for (int32_t left = kCellsPerStep; left > 0;) {
    const int32_t inWord = cell % 64;
    // The span stops at the end of the word, of the window or of the grid. From cell 60 with 100
    // left it is 4, and the next round starts on a word boundary.
    const int32_t span = std::min({64 - inWord, left, kCellCount - cell});
    uint64_t bits = occupied_[static_cast<size_t>(cell) / 64] >> inWord;
    // A full word needs no mask, and shifting a 64-bit value by 64 would be undefined.
    if (span < 64) bits &= (uint64_t{1} << span) - 1;
    for (; bits != 0; bits &= bits - 1) RevalidateCell(cell + std::countr_zero(bits));
    cell += span;
    left -= span;
    if (cell == kCellCount) cell = 0;
  }
  cursor_ = cell;
}

void AIGroupGrid::RevalidateCell(int32_t at) {
  std::vector<AIGroup*>& cell = cells_[static_cast<size_t>(at)];
  for (size_t i = 0; i < cell.size();) {
    AIGroup* const group = cell[i];
    const int32_t target = CellOf(group->Position());
    if (target == at) {
      ++i;
      continue;
    }
    // The last group takes the freed place, so the index stays put to check that one too.
    cell[i] = cell.back();
    cell.pop_back();
    File(*group, target);
  }
  if (cell.empty()) MarkEmpty(at);
}

void AIGroupGrid::GroupsInRadius(const Vector3& point, float radius, std::vector<AIGroup*>& out) const {
  if (!(radius > 0.0f)) return;
  const float cellSize = worldSize_ / static_cast<float>(kCellsPerSide);
  // Capped before the cast, since a huge radius would not fit the integer.
  const float reach = std::min(radius / cellSize, static_cast<float>(kCellsPerSide));
  const auto d = static_cast<int32_t>(reach);
  const int32_t ix = Axis(point.x);
  const int32_t iz = Axis(point.z);
  const float squaredRadius = radius * radius;
  // One extra cell on each side makes up for the rounding in Axis and the fraction cut from the
  // reach.
  for (int32_t x = std::max(ix - d - 1, 0); x <= std::min(ix + d + 1, kCellsPerSide - 1); ++x) {
    for (int32_t z = std::max(iz - d - 1, 0); z <= std::min(iz + d + 1, kCellsPerSide - 1); ++z) {
      for (AIGroup* const group : cells_[static_cast<size_t>(z + x * kCellsPerSide)]) {
        const float dx = group->Position().x - point.x;
        const float dz = group->Position().z - point.z;
        // Height is ignored, a group exactly at the radius is left out, and results are appended
        // to what the list already holds.
        if (dx * dx + dz * dz < squaredRadius) out.push_back(group);
      }
    }
  }
}

int32_t AIGroupGrid::CellOfGroup(const AIGroup& group) const {
  const auto found = nodes_.find(&group);
  return found != nodes_.end() ? found->second : -1;
}

}  // namespace zrn
