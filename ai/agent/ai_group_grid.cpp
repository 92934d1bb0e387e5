#include "ai/agent/ai_group_grid.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/ai_group.h"

namespace zrn {
namespace ai_group_grid {

void TakeOut(std::vector<AIGroup*>& cell, const AIGroup& group) {
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != &group) continue;
    cell[i] = cell.back();
    cell.pop_back();
    return;
  }
}

}  // namespace ai_group_grid

AIGroupGrid::AIGroupGrid(float worldSize)
    : worldSize_(worldSize > 0.0f && std::isfinite(worldSize) ? worldSize : 1.0f), cells_(kCellCount) {}

int32_t AIGroupGrid::Axis(float coordinate) const {
  float ratio = coordinate / worldSize_;
  // A non-finite position files in the first cell rather than nowhere.
  if (!(ratio >= 0.0f)) ratio = 0.0f;
  ratio = std::min(ratio, 1.0f);
  return static_cast<int32_t>(static_cast<float>(kCellsPerSide - 1) * ratio + 0.5f);
}

int32_t AIGroupGrid::CellOf(const Vector3& point) const { return Axis(point.z) + Axis(point.x) * kCellsPerSide; }

void AIGroupGrid::Insert(AIGroup& group) {
  const int32_t cell = CellOf(group.Position());
  cells_[static_cast<size_t>(cell)].push_back(&group);
  nodes_[&group] = cell;
}

void AIGroupGrid::Remove(AIGroup& group) {
  const auto found = nodes_.find(&group);
  if (found == nodes_.end()) return;
  ai_group_grid::TakeOut(cells_[static_cast<size_t>(found->second)], group);
  nodes_.erase(found);
}

void AIGroupGrid::Revalidate() {
  for (int32_t step = 0; step < kCellsPerStep; ++step) {
    std::vector<AIGroup*>& cell = cells_[static_cast<size_t>(cursor_)];
    for (size_t i = 0; i < cell.size();) {
      AIGroup* const group = cell[i];
      const int32_t target = CellOf(group->Position());
      if (target == cursor_) {
        ++i;
        continue;
      }
      cell[i] = cell.back();
      cell.pop_back();
      cells_[static_cast<size_t>(target)].push_back(group);
      nodes_[group] = target;
    }
    cursor_ = (cursor_ + 1) % kCellCount;
  }
}

void AIGroupGrid::GroupsInRadius(const Vector3& point, float radius, std::vector<AIGroup*>& out) const {
  if (!(radius > 0.0f)) return;
  const float cellSize = worldSize_ / static_cast<float>(kCellsPerSide);
  const float reach = std::min(radius / cellSize, static_cast<float>(kCellsPerSide));
  const auto d = static_cast<int32_t>(reach);
  const int32_t ix = Axis(point.x);
  const int32_t iz = Axis(point.z);
  const float squaredRadius = radius * radius;
  for (int32_t x = std::max(ix - d - 1, 0); x <= std::min(ix + d + 1, kCellsPerSide - 1); ++x) {
    for (int32_t z = std::max(iz - d - 1, 0); z <= std::min(iz + d + 1, kCellsPerSide - 1); ++z) {
      for (AIGroup* const group : cells_[static_cast<size_t>(z + x * kCellsPerSide)]) {
        const float dx = group->Position().x - point.x;
        const float dz = group->Position().z - point.z;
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
