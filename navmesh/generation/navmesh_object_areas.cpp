/*
 * Decides which object floors stay walkable by a shortest-path search over the compact field's
 * spans, started from all seeds at once. One table holds each span's distance and the key of the
 * seed that reached it, and the gap pass reads it to find where two seeds' territories meet. The
 * gaps select the objects to be measured, and the measures select those that become cylinders.
 * Areas and parts are rewritten only in the last loop, because the earlier passes still read them.
 */
#include "navmesh/generation/navmesh_object_areas.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <queue>
#include <utility>

namespace zrn {

namespace {

constexpr uint8_t kSeedDoorOpened = 12;
constexpr uint8_t kSeedDoorClosed = 13;
// Whole numbers in the ratio 2 to 3 price a diagonal at 1.5 cells, close to its true 1.41.
constexpr int32_t kStraightStep = 2;
constexpr int32_t kDiagonalStep = 3;

// The defaults mean not reached: any real distance is smaller, and the key's upper half matches no
// 8-bit area, so the gap pass skips such a span.
struct SpanSeed {
  int32_t distance = INT32_MAX;
  uint64_t key = UINT64_MAX;
};

struct ObjectMeasure {
  int64_t spans = 0;
  int64_t columns = 0;
  int64_t rows = 0;
  int64_t floors = 0;
  int32_t lowColumn = INT32_MAX;
  int32_t highColumn = INT32_MIN;
  int32_t lowRow = INT32_MAX;
  int32_t highRow = INT32_MIN;
};

// The area sits above the part: area 10 with part 3 gives 0xA00000003. Two objects of one area
// stay distinct seeds, as do a door and an object with the same part id.
uint64_t SeedKey(uint8_t area, uint32_t part) { return (uint64_t{area} << 32) | part; }

// The neighbour span of the span in the direction, or -1.
int NeighbourSpan(const rcCompactHeightfield& chf, int x, int y, const rcCompactSpan& span, int dir, int& nx,
                  int& ny) {
  if (rcGetCon(span, dir) == RC_NOT_CONNECTED) return -1;
  nx = x + rcGetDirOffsetX(dir);
  ny = y + rcGetDirOffsetY(dir);
  // A connection stores an offset within the neighbour column, so that column's first span index
  // is added.
  return static_cast<int>(chf.cells[nx + ny * chf.width].index) + rcGetCon(span, dir);
}

}  // namespace

std::vector<TileCylinder> ResolveObjectAreasByDistance(rcCompactHeightfield& chf, std::vector<uint32_t>& parts,
                                                       uint32_t noPart, const ObjectAreaLimits& limits) {
  std::vector<TileCylinder> cylinders;
  const int count = chf.spanCount;
  if (count <= 0 || parts.size() != static_cast<size_t>(count)) return cylinders;
  // Each span's column and row.
  std::vector<int> columnOf(static_cast<size_t>(count)), rowOf(static_cast<size_t>(count));
  for (int y = 0; y < chf.height; ++y) {
    for (int x = 0; x < chf.width; ++x) {
      const rcCompactCell& cell = chf.cells[x + y * chf.width];
      for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
        columnOf[i] = x;
        rowOf[i] = y;
      }
    }
  }
  // The distance field from every seed, each span keeping its nearest.
  std::vector<SpanSeed> seeds(static_cast<size_t>(count));
  using Entry = std::pair<int32_t, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  for (int i = 0; i < count; ++i) {
    const uint8_t area = chf.areas[i];
    if (area == RC_NULL_AREA || area == limits.objectArea || area == kSeedDoorOpened || area == kSeedDoorClosed) {
      seeds[i] = SpanSeed{0, SeedKey(area, parts[i])};
      open.push({0, i});
    }
  }
  // No seed means no object span either, so there is nothing to rewrite.
  if (open.empty()) return cylinders;
  const auto relax = [&](int from, int to, int32_t step) {
    const int32_t distance = seeds[from].distance + step;
    // Strictly less, so on a tie the seed that came first keeps the span.
    if (distance < seeds[to].distance) {
      seeds[to] = SpanSeed{distance, seeds[from].key};
      open.push({distance, to});
    }
  };
  while (!open.empty()) {
    const auto [distance, i] = open.top();
    open.pop();
    // A span is pushed again whenever its distance drops; the older, longer entries are dropped
    // here.
    if (distance != seeds[i].distance) continue;
    const rcCompactSpan& span = chf.spans[i];
    for (int dir = 0; dir < 4; ++dir) {
      int ax = 0, ay = 0;
      const int a = NeighbourSpan(chf, columnOf[i], rowOf[i], span, dir, ax, ay);
      if (a < 0) continue;
      relax(i, a, kStraightStep);
      int bx = 0, by = 0;
      // Turning one direction on from the straight neighbour gives each of the four directions one
      // diagonal. It is reached only through connected spans, so it can't cut across a missing
      // floor.
      const int b = NeighbourSpan(chf, ax, ay, chf.spans[a], (dir + 1) & 3, bx, by);
      if (b >= 0) relax(i, b, kDiagonalStep);
    }
  }
  // Each object's gap: the nearest meeting with another seed's spans or
  // with a side that has no floor.
  std::map<uint32_t, int32_t> gaps;
  for (int i = 0; i < count; ++i) {
    const uint64_t key = seeds[i].key;
    if ((key >> 32) != limits.objectArea) continue;
    const uint32_t part = static_cast<uint32_t>(key & 0xffffffffu);
    int32_t gap = INT32_MAX;
    for (int dir = 0; dir < 4; ++dir) {
      int nx = 0, ny = 0;
      const int n = NeighbourSpan(chf, columnOf[i], rowOf[i], chf.spans[i], dir, nx, ny);
      if (n < 0) {
        gap = std::min(gap, seeds[i].distance);
      } else if (seeds[n].key != key) {
        // With two free cells between two objects the distances run 0, 2, 2, 0 and the gap is 2 +
        // 2 = 4; the step across the meeting line is not counted. The neighbour of a reached span
        // is itself reached, so the sum never takes in the default distance.
        gap = std::min(gap, seeds[i].distance + seeds[n].distance);
      }
    }
    const auto found = gaps.find(part);
    if (found == gaps.end()) {
      gaps.emplace(part, gap);
    } else {
      found->second = std::min(found->second, gap);
    }
  }
  // The objects far enough from everything, measured over their floors.
  std::map<uint32_t, ObjectMeasure> measures;
  for (int i = 0; i < count; ++i) {
    if (chf.areas[i] != limits.objectArea) continue;
    const auto gap = gaps.find(parts[i]);
    // A gap equal to the limit is still too near. An object span beside a missing connection has
    // gap 0, which fails even a limit of 0.
    if (gap == gaps.end() || gap->second <= limits.gap) continue;
    ObjectMeasure& measure = measures[parts[i]];
    ++measure.spans;
    measure.columns += columnOf[i];
    measure.rows += rowOf[i];
    measure.floors += chf.spans[i].y;
    measure.lowColumn = std::min(measure.lowColumn, columnOf[i]);
    measure.highColumn = std::max(measure.highColumn, columnOf[i]);
    measure.lowRow = std::min(measure.lowRow, rowOf[i]);
    measure.highRow = std::max(measure.highRow, rowOf[i]);
  }
  std::map<uint32_t, bool> kept;
  for (const auto& [part, measure] : measures) {
    const int32_t extent =
        std::max(measure.highColumn - measure.lowColumn, measure.highRow - measure.lowRow) + 1;
    if (extent > limits.extent) continue;
    kept[part] = true;
    const double spans = static_cast<double>(measure.spans);
    TileCylinder cylinder;
    // The mean cell index plus a half gives a cell's centre: columns 4, 5 and 6 average 5, so x
    // lies 5.5 cells from bmin.
    cylinder.position = Vector3(
        static_cast<float>((static_cast<double>(measure.columns) / spans + 0.5) * chf.cs + chf.bmin[0]),
        static_cast<float>((static_cast<double>(measure.floors) / spans + 0.5) * chf.ch + chf.bmin[1]),
        static_cast<float>((static_cast<double>(measure.rows) / spans + 0.5) * chf.cs + chf.bmin[2]));
    cylinder.radius = static_cast<float>(extent) * chf.cs * 0.5f;
    cylinders.push_back(cylinder);
  }
  for (int i = 0; i < count; ++i) {
    if (chf.areas[i] != limits.objectArea) continue;
    // The part id must be looked up before the next line overwrites it.
    chf.areas[i] = kept.count(parts[i]) != 0 ? limits.keptArea : RC_NULL_AREA;
    parts[i] = noPart;
  }
  return cylinders;
}

}  // namespace zrn
