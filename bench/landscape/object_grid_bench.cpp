// The object grid's nearest-object search and its box walks beside
// Boost.Geometry's R-tree over the same objects, at 1, 10 and 100 objects
// per 50 m cell spread evenly over 64 by 64 cells. The box walks report the
// objects they tested and both the hits per query; the nearest search the
// objects its predicate accepted (it tests about 9 cells' worth).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "bench/landscape/object_field.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_visual_state.h"
#include "src/base_world/base_world.h"

namespace {

using object_field::ObjectField;
using object_field::TreeBox;
using object_field::TreeEntry;
namespace bg = object_field::bg;
using object_field::TreePoint;
namespace bgi = object_field::bgi;

constexpr int kCells = 64;
constexpr float kCellSize = 50.0f;
constexpr float kHalfSize = 2.0f;
// A box query covers a square of this half side around its point.
constexpr float kQueryHalf = 20.0f;
constexpr float kNearestReach = 100.0f;
constexpr int kQueries = 1024;

Ref<LODShape> Cube() {
  Ref<LODShape> cube(new LODShape);
  cube->minMax[0] = Vector3(-kHalfSize, -kHalfSize, -kHalfSize);
  cube->minMax[1] = Vector3(kHalfSize, kHalfSize, kHalfSize);
  cube->boundingSphere = kHalfSize * std::sqrt(3.0f);
  return cube;
}

struct Field : ObjectField {
  explicit Field(int perCell) : ObjectField(kCells, kCellSize, perCell, Cube(), kHalfSize, 11) {
    std::uniform_real_distribution<float> across(0.0f, kCells * kCellSize);
    for (int i = 0; i < kQueries; ++i) queries.emplace_back(across(random), across(random));
  }
  std::vector<std::pair<float, float>> queries;
};

// Counts the objects the predicate is asked about: those nearer than the
// best so far (the search tests its cells' places without asking).
bool CountTested(const Object&, float, void* context) {
  ++*static_cast<int64_t*>(context);
  return true;
}

void GridNearest(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  int64_t tested = 0;
  size_t next = 0;
  for (auto _ : state) {
    const auto [x, z] = field.queries[next++ % field.queries.size()];
    benchmark::DoNotOptimize(
        field.landscape->NearestObject(Vector3(x, 0.0f, z), kNearestReach, &CountTested, &tested, true));
  }
  state.counters["accepted/query"] = benchmark::Counter(static_cast<double>(tested) / state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void TreeNearest(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  size_t next = 0;
  int64_t found = 0;
  std::vector<TreeEntry> result;
  for (auto _ : state) {
    const auto [x, z] = field.queries[next++ % field.queries.size()];
    result.clear();
    const TreePoint point(x, z);
    field.tree.query(bgi::nearest(point, 1), std::back_inserter(result));
    // The grid answers none beyond its reach: so does the tree.
    if (!result.empty() && bg::distance(point, result[0].first) <= kNearestReach) ++found;
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["found/query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
  state.SetItemsProcessed(state.iterations());
}

// The objects whose box meets a square around the point: the cells under
// the square, the objects of each cell tested by their box.
int GridBoxWalk(Landscape& landscape, float x, float z, int64_t& tested) {
  const Vector3 low(x - kQueryHalf, 0.0f, z - kQueryHalf);
  const Vector3 high(x + kQueryHalf, 0.0f, z + kQueryHalf);
  const float k = 1.0f / kCellSize;
  const int x0 = std::max(static_cast<int>(std::floor((low.x - kHalfSize) * k)), 0);
  const int z0 = std::max(static_cast<int>(std::floor((low.z - kHalfSize) * k)), 0);
  const int x1 = std::min(static_cast<int>(std::floor((high.x + kHalfSize) * k)), kCells - 1);
  const int z1 = std::min(static_cast<int>(std::floor((high.z + kHalfSize) * k)), kCells - 1);
  int hits = 0;
  for (int cz = z0; cz <= z1; ++cz) {
    for (int cx = x0; cx <= x1; ++cx) {
      const ObjectListRef list = landscape.UseObjects(cx, cz, 2);
      if (list.IsNull()) continue;
      for (const ObjectListFull::Place& place : list->Places()) {
        ++tested;
        const Vector3& p = place.position;
        if (p.x + kHalfSize >= low.x && p.x - kHalfSize <= high.x && p.z + kHalfSize >= low.z &&
            p.z - kHalfSize <= high.z) {
          ++hits;
        }
      }
    }
  }
  return hits;
}

void GridBoxes(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  int64_t tested = 0;
  int64_t hits = 0;
  size_t next = 0;
  for (auto _ : state) {
    const auto [x, z] = field.queries[next++ % field.queries.size()];
    hits += GridBoxWalk(*field.landscape, x, z, tested);
  }
  state.counters["tested/query"] = benchmark::Counter(static_cast<double>(tested) / state.iterations());
  state.counters["hits/query"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void TreeBoxes(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  int64_t hits = 0;
  size_t next = 0;
  std::vector<TreeEntry> result;
  for (auto _ : state) {
    const auto [x, z] = field.queries[next++ % field.queries.size()];
    result.clear();
    const TreeBox box(TreePoint(x - kQueryHalf, z - kQueryHalf), TreePoint(x + kQueryHalf, z + kQueryHalf));
    field.tree.query(bgi::intersects(box), std::back_inserter(result));
    hits += static_cast<int64_t>(result.size());
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["hits/query"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(GridNearest)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(TreeNearest)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(GridBoxes)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(TreeBoxes)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
