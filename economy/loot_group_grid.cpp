/*
 * Sorts loot groups into a flat cell index, then answers position and overlap questions from it.
 * Build measures the extent, picks a cell size, counts the entries per cell and fills one shared
 * array; both queries read that layout and then add the apart list. FindFirstContaining runs the
 * exact test itself, while OverlapCandidates leaves it to the caller. Only indices are kept, so a
 * look-up must be given the same list in the same order as the last Build.
 */
#include "economy/loot_group_grid.h"

#include <algorithm>
#include <cmath>

#include "economy/loot_groups.h"

namespace {

// A group covering more cells than this is tested on every query instead.
constexpr int64_t kMaxCellsPerGroup = 256;

// Widens a square so that float rounding of the distance test never finds a
// group outside the cells it was listed in.
float Slack(float centre, float radius) {
  // The relative part is there because float spacing grows with the size of the numbers: a centre
  // at 10000 with radius 10 gets 0.001 + 0.1001, about 0.1.
  return 1e-3f + 1e-5f * (std::fabs(centre) + radius);
}

// Places beyond this are on no map; such groups (and those whose place is
// not a number) are kept apart, so the grid's extent stays finite.
constexpr float kFarthestPlace = 1e7f;

// Each comparison is false for NaN, so a NaN place or radius fails the test. Turned round into
// "greater than" checks, NaN would pass and spoil the extent in Build.
bool OnTheGrid(const WRLoot_Group& group) {
  return std::fabs(group.position.x) <= kFarthestPlace && std::fabs(group.position.z) <= kFarthestPlace &&
         group.radius >= 0.0f && group.radius <= kFarthestPlace;
}

}  // namespace

void LootGroupGrid::Clear() {
  boxes_.clear();
  apart_.clear();
  apartList_.clear();
  cellStart_.clear();
  cellGroups_.clear();
  seenStamp_.clear();
  cellsX_ = cellsZ_ = 0;
  groupCount_ = 0;
}

// The result never falls as the value grows, so a position between a square's two edges gets a
// cell between those edges' cells. Listing and look-up both depend on that and must share this
// function.
int32_t LootGroupGrid::CellOf(float value, float origin, int32_t cells) const {
  const float cell = std::floor((value - origin) / cellSize_);
  // The negated form sends NaN to cell 0 as well. Both ends are settled while still float, because
  // casting a float outside the int32 range is undefined.
  if (!(cell > 0.0f)) return 0;
  if (cell >= static_cast<float>(cells - 1)) return cells - 1;
  return static_cast<int32_t>(cell);
}

void LootGroupGrid::Build(const std::vector<std::unique_ptr<WRLoot_Group>>& groups) {
  Clear();
  groupCount_ = groups.size();
  boxes_.resize(groupCount_);
  apart_.assign(groupCount_, 0);
  // stamp_ is not reset with these; each query raises it to a nonzero value first, so a fresh zero
  // never reads as seen.
  seenStamp_.assign(groupCount_, 0);

  float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
  double diameters = 0.0;
  size_t finite = 0;
  for (const auto& group : groups) {
    if (!OnTheGrid(*group)) continue;
    const float reach = group->radius + Slack(group->position.x, group->radius);
    const float lowX = group->position.x - reach, highX = group->position.x + reach;
    const float lowZ = group->position.z - reach, highZ = group->position.z + reach;
    if (finite == 0) {
      minX = lowX, maxX = highX, minZ = lowZ, maxZ = highZ;
    } else {
      minX = std::min(minX, lowX), maxX = std::max(maxX, highX);
      minZ = std::min(minZ, lowZ), maxZ = std::max(maxZ, highZ);
    }
    diameters += 2.0 * static_cast<double>(reach);
    ++finite;
  }
  if (finite == 0) {
    for (uint32_t i = 0; i < groupCount_; ++i) apart_[i] = 1, apartList_.push_back(i);
    // The cell counts are still 0 from Clear here, which makes FindFirstContaining skip the empty
    // cellStart_ and go straight to the apart list.
    return;
  }
  // Cells about as wide as a typical group, but never more cells than
  // about four per group.
  const double extentX = std::max(static_cast<double>(maxX) - minX, 1e-3);
  const double extentZ = std::max(static_cast<double>(maxZ) - minZ, 1e-3);
  const double byCount = std::sqrt(extentX * extentZ / (4.0 * static_cast<double>(finite)));
  // The largest of three widths wins. With 100 groups averaging 10 wide on a 1000 by 1000 extent,
  // byCount is sqrt(1000000 / 400) = 50, which beats 10 and gives 21 cells a side.
  cellSize_ = static_cast<float>(std::max({diameters / static_cast<double>(finite), byCount, 1e-2}));
  originX_ = minX;
  originZ_ = minZ;
  // A long thin map keeps at most this many cells a side; the last cell of
  // a side then takes what lies beyond, for listing and look-up alike.
  constexpr double kMaxCellsPerSide = 4096.0;
  cellsX_ = static_cast<int32_t>(std::min(extentX / cellSize_ + 1.0, kMaxCellsPerSide));
  cellsZ_ = static_cast<int32_t>(std::min(extentZ / cellSize_ + 1.0, kMaxCellsPerSide));

  cellStart_.assign(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsZ_) + 1, 0);
  for (uint32_t i = 0; i < groupCount_; ++i) {
    const WRLoot_Group& group = *groups[i];
    if (!OnTheGrid(group)) {
      apart_[i] = 1;
      apartList_.push_back(i);
      continue;
    }
    const float reach = group.radius + Slack(group.position.x, group.radius);
    Box& box = boxes_[i];
    box.x0 = CellOf(group.position.x - reach, originX_, cellsX_);
    box.x1 = CellOf(group.position.x + reach, originX_, cellsX_);
    box.z0 = CellOf(group.position.z - reach, originZ_, cellsZ_);
    box.z1 = CellOf(group.position.z + reach, originZ_, cellsZ_);
    const int64_t cells = int64_t{box.x1 - box.x0 + 1} * int64_t{box.z1 - box.z0 + 1};
    // A box of 16 by 16 cells (256) is still listed; 17 by 16 (272) goes apart. The box of an
    // apart group is not read again.
    if (cells > kMaxCellsPerGroup) {
      apart_[i] = 1;
      apartList_.push_back(i);
      continue;
    }
    // Counts go one slot past their cell, so that the running sum below turns them into start
    // offsets: counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (int32_t z = box.z0; z <= box.z1; ++z)
      for (int32_t x = box.x0; x <= box.x1; ++x)
        ++cellStart_[static_cast<size_t>(z) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x) + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellGroups_.resize(cellStart_.back());
  // A moving write position per cell, copied so that cellStart_ itself stays intact. Going through
  // the groups in ascending order leaves each cell's list ascending, which the early break in
  // FindFirstContaining needs.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < groupCount_; ++i) {
    if (apart_[i] != 0) continue;
    const Box& box = boxes_[i];
    for (int32_t z = box.z0; z <= box.z1; ++z)
      for (int32_t x = box.x0; x <= box.x1; ++x)
        cellGroups_[fill[static_cast<size_t>(z) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x)]++] = i;
  }
}

int32_t LootGroupGrid::FindFirstContaining(const std::vector<std::unique_ptr<WRLoot_Group>>& groups,
                                           const Vector3& at) const {
  int64_t best = -1;
  if (cellsX_ > 0 && std::isfinite(at.x) && std::isfinite(at.z)) {
    const float cx = (at.x - originX_) / cellSize_;
    const float cz = (at.z - originZ_) / cellSize_;
    // Outside the grid no listed group can hold the position.
    if (cx >= 0.0f && cz >= 0.0f && cx < static_cast<float>(cellsX_) + 1.0f &&
        cz < static_cast<float>(cellsZ_) + 1.0f) {
      const size_t cell = static_cast<size_t>(CellOf(at.z, originZ_, cellsZ_)) *
                              static_cast<size_t>(cellsX_) +
                          static_cast<size_t>(CellOf(at.x, originX_, cellsX_));
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t i = cellGroups_[k];
        if (groups[i]->Contains(at)) {
          best = i;
          break;
        }
      }
    }
  }
  // An apart group wins only with a lower index than the grid's match. With 7 found and 3 and 9
  // apart, 3 is tested and 9 ends the loop.
  for (const uint32_t i : apartList_) {
    if (best != -1 && i >= best) break;
    if (groups[i]->Contains(at)) {
      best = i;
      break;
    }
  }
  return static_cast<int32_t>(best);
}

void LootGroupGrid::OverlapCandidates(uint32_t group, std::vector<uint32_t>& out) {
  out.clear();
  if (apart_[group] != 0) {
    for (uint32_t j = 0; j < groupCount_; ++j)
      if (j != group) out.push_back(j);
    return;
  }
  // Raising the stamp forgets all earlier marks without touching the array. When the counter wraps
  // to 0, old marks could match again, so they are wiped and counting restarts at 1.
  if (++stamp_ == 0) {
    std::fill(seenStamp_.begin(), seenStamp_.end(), 0);
    stamp_ = 1;
  }
  // Marking the group itself first keeps it out of its own result.
  seenStamp_[group] = stamp_;
  const Box& box = boxes_[group];
  for (int32_t z = box.z0; z <= box.z1; ++z) {
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x);
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const uint32_t j = cellGroups_[k];
        if (seenStamp_[j] == stamp_) continue;
        seenStamp_[j] = stamp_;
        out.push_back(j);
      }
    }
  }
  for (const uint32_t j : apartList_)
    if (seenStamp_[j] != stamp_) out.push_back(j);
  // Cells are walked row by row and apart groups come last, so the indices are out of order until
  // here.
  std::sort(out.begin(), out.end());
}
