// The location index over 100,000 locations beside a scan of the same
// locations and beside Boost's R-tree (quadratic, 16 per node) over the
// same points, built like the index one location at a time and, as a second
// peer, packed at once from all of them: the nearest location within a
// limit and the locations of a type within a radius, for the same query
// centres.

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <random>
#include <vector>

#include "core/diagnostics.h"
#include "missions/records/location_quad_tree.h"

namespace location_quad_tree_bench {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Point = bg::model::point<float, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Entry = std::pair<Point, Location*>;

// With these figures a circle of radius 300 (about 282,700 square units) in a world of 15360 by
// 15360 holds around 120 of the 100,000 locations. A centre near the border finds fewer, since
// nothing lies outside.
constexpr int kLocations = 100000;
constexpr float kWorld = 15360;
constexpr float kRadius = 300;
constexpr int kQueries = 1024;

// The index and both trees hold the same locations. Tree entries carry raw pointers, so the Refs
// in the locations vector must outlive the queries.
struct Scene {
  Scene() {
    SetLogsSilenced(true);
    type = GLocationTypeBank().FindOrLoad("Name");
    types.push_back(type);
    // The fixed seed repeats the same layout on each run of one build.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(0, kWorld);
    std::vector<Entry> entries;
    for (int i = 0; i < kLocations; ++i) {
      Ref<Location> location(new Location(type, Vector3(coordinate(random), 0, coordinate(random)), 0, 0));
      locations.push_back(location);
      index.Add(location);
      entries.emplace_back(Point(location->position.x, location->position.z), location.Get());
    }
    for (const Entry& entry : entries) rtree.insert(entry);
    packedRtree = bgi::rtree<Entry, bgi::quadratic<16>>(entries.begin(), entries.end());
    // The centres continue the generator's sequence after the locations, so changing kLocations
    // also moves the centres.
    for (int i = 0; i < kQueries; ++i) centres.emplace_back(coordinate(random), 0, coordinate(random));
  }

  Ref<LocationType> type;
  std::vector<Ref<LocationType>> types;
  std::vector<Ref<Location>> locations;
  LocationQuadTree index;
  bgi::rtree<Entry, bgi::quadratic<16>> rtree;
  bgi::rtree<Entry, bgi::quadratic<16>> packedRtree;
  std::vector<Vector3> centres;
};

// The first call builds the scene and later calls reuse it. Each benchmark calls this before its
// timing loop, so the build is not counted.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Distance on the ground plane, with y left out. It stays squared to save a root, so limits must
// be squared too: offsets 180 and 240 give 90000, which is not below 300 * 300 and so falls
// outside.
float SquaredDistance(const Vector3& c, const Location& l) {
  const float dx = l.position.x - c.x;
  const float dz = l.position.z - c.z;
  return dx * dx + dz * dz;
}

void BM_FindNearest_Index(benchmark::State& state) {
  Scene& scene = TheScene();
  size_t q = 0;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    // The limit is passed squared, as 90000.
    benchmark::DoNotOptimize(scene.index.FindNearest(c, scene.type.Get(), kRadius * kRadius));
  }
}
BENCHMARK(BM_FindNearest_Index);

// Without a limit, as a nearest-location query with no script location asks.
void BM_FindNearest_IndexUnlimited(benchmark::State& state) {
  Scene& scene = TheScene();
  size_t q = 0;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    // The largest squared distance between two points of this world is about 4.7e8, so 1e30
    // excludes nothing.
    benchmark::DoNotOptimize(scene.index.FindNearest(c, scene.type.Get(), 1e30f));
  }
}
BENCHMARK(BM_FindNearest_IndexUnlimited);

void BM_FindNearest_Scan(benchmark::State& state) {
  Scene& scene = TheScene();
  size_t q = 0;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    Location* best = nullptr;
    // Starting at the limit lets one comparison serve as both range check and best-so-far check;
    // best stays null when nothing is closer than 300.
    float bestDistance = kRadius * kRadius;
    for (const Ref<Location>& location : scene.locations) {
      if (location->type.Get() != scene.type.Get()) continue;
      const float d = SquaredDistance(c, *location);
      if (d < bestDistance) {
        bestDistance = d;
        best = location.Get();
      }
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_FindNearest_Scan);

template <bool kPacked>
void BM_FindNearest_RTree(benchmark::State& state) {
  Scene& scene = TheScene();
  // Both members have the same type, so the conditional yields a reference to one of them and no
  // tree is copied.
  const auto& rtree = kPacked ? scene.packedRtree : scene.rtree;
  size_t q = 0;
  // Kept outside the loop so that clear() retains its capacity and later passes need not allocate.
  std::vector<Entry> found;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    found.clear();
    // The query filters by neither type nor distance. One result is enough because the scene has a
    // single type, and if the nearest entry is beyond the limit, so are the others. Mixed types
    // would need a predicate here.
    rtree.query(bgi::nearest(Point(c.x, c.z), 1), std::back_inserter(found));
    Location* best = nullptr;
    if (!found.empty() && SquaredDistance(c, *found.front().second) < kRadius * kRadius)
      best = found.front().second;
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_FindNearest_RTree<false>)->Name("BM_FindNearest_RTree");
BENCHMARK(BM_FindNearest_RTree<true>)->Name("BM_FindNearest_PackedRTree");

void BM_FindInRadius_Index(benchmark::State& state) {
  Scene& scene = TheScene();
  size_t q = 0;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    auto found = scene.index.FindInRadius(c, scene.types, kRadius * kRadius);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindInRadius_Index);

void BM_FindInRadius_Scan(benchmark::State& state) {
  Scene& scene = TheScene();
  size_t q = 0;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    // A new vector each pass, so growing the result is part of the measured time.
    std::vector<Location*> found;
    for (const Ref<Location>& location : scene.locations) {
      if (location->type.Get() == scene.type.Get() && SquaredDistance(c, *location) < kRadius * kRadius)
        found.push_back(location.Get());
    }
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindInRadius_Scan);

template <bool kPacked>
void BM_FindInRadius_RTree(benchmark::State& state) {
  Scene& scene = TheScene();
  const auto& rtree = kPacked ? scene.packedRtree : scene.rtree;
  size_t q = 0;
  std::vector<Entry> hits;
  for (auto _ : state) {
    const Vector3& c = scene.centres[q++ % kQueries];
    hits.clear();
    // The square around the circle covers 360,000 square units, so it yields about 153 candidates
    // for some 120 results.
    const Box box(Point(c.x - kRadius, c.z - kRadius), Point(c.x + kRadius, c.z + kRadius));
    rtree.query(bgi::intersects(box), std::back_inserter(hits));
    std::vector<Location*> found;
    for (const Entry& hit : hits) {
      // Drops the corners of the square: offsets of 250 and 250 lie inside the box, but give
      // 125000, above 90000.
      if (hit.second->type.Get() == scene.type.Get() && SquaredDistance(c, *hit.second) < kRadius * kRadius)
        found.push_back(hit.second);
    }
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindInRadius_RTree<false>)->Name("BM_FindInRadius_RTree");
BENCHMARK(BM_FindInRadius_RTree<true>)->Name("BM_FindInRadius_PackedRTree");

}  // namespace location_quad_tree_bench
