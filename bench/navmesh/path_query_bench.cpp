// Path and nearest-point queries on a navigation mesh of 4 by 4 tiles of
// 16 m with holes and ponds: the navigation mesh's query (filter with the
// whole pass rule and link costs, results registered with the mesh) beside
// the same searches through a plain Detour query and filter on the same
// Detour mesh. Items are queries: two nearest points and one path each.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "tests/navmesh/support/test_tiles.h"

namespace {

// Times two ways of answering one fixed list of start and end pairs on one shared mesh. Whichever
// benchmark runs first builds the mesh and the list through a function-local static, before its
// timed loop begins, and the other reuses both. A timed pass walks the whole list, snaps both ends
// to the mesh, looks for a path between them and adds the number of path points to a sum.
constexpr int32_t kBenchTiles = 4;
constexpr float kBenchTileWidth = 16.0f;
constexpr size_t kBenchQueries = 10000;

struct BenchMesh {
  std::unique_ptr<zrn::PathGraphNavMesh> mesh;
  std::vector<std::pair<Vector3, Vector3>> queries;
};

const BenchMesh& SharedBenchMesh() {
  static const BenchMesh built = [] {
    BenchMesh bench;
    bench.mesh = std::make_unique<zrn::PathGraphNavMesh>(nullptr, nullptr);
    zrn::NavmeshGenParams params;
    // The grid of 4 by 4 tiles has to be set up before the loop below adds tiles to it, so the
    // params are prepared first and then handed to InitNavMesh.
    bench.mesh->BuildSource().PrepareTileParams(params, kBenchTileWidth, kBenchTileWidth, kBenchTiles, kBenchTiles);
    bench.mesh->InitNavMesh(params);
    for (int32_t z = 0; z < kBenchTiles; ++z) {
      for (int32_t x = 0; x < kBenchTiles; ++x) {
        navmesh_test::TestTileSpec layout;
        layout.tileX = x, layout.tileZ = z, layout.tileWidth = kBenchTileWidth;
        const float x0 = static_cast<float>(x) * kBenchTileWidth, z0 = static_cast<float>(z) * kBenchTileWidth;
        layout.areas.push_back({x0 + 3, z0 + 3, x0 + 6, z0 + 9, 0});
        // The tile at x = 1, z = 2 starts at 16, 32, so this area runs from 25, 40 to 29, 44 and
        // takes 8, because 1 + 2 is odd. Even sums take 2, so the two values alternate like a
        // chessboard.
        layout.areas.push_back({x0 + 9, z0 + 8, x0 + 13, z0 + 12, static_cast<uint8_t>((x + z) % 2 == 0 ? 2 : 8)});
        const std::vector<unsigned char> stored = navmesh_test::BuildStoredTile(layout);
        std::string error;
        bench.mesh->AddStoredTile(stored.data(), stored.size(), 0, error);
      }
    }
    uint32_t seed = 2024;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits fit a float exactly, and dividing by 2^24 gives a value from 0 up to but
      // not including 1. Scaled by 4 * 16, a shifted value of 8388608 becomes 32, and no
      // coordinate reaches the mesh's far edge at 64.
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * kBenchTiles * kBenchTileWidth;
    };
    for (size_t i = 0; i < kBenchQueries; ++i) {
      const Vector3 from(next(), 0.4f, next());
      const Vector3 to(next(), 0.4f, next());
      bench.queries.emplace_back(from, to);
    }
    return bench;
  }();
  return built;
}

void BM_NavmeshPathGraphQuery(benchmark::State& state) {
  const BenchMesh& bench = SharedBenchMesh();
  zrn::NavmeshPathGraphQuery& query = bench.mesh->Query();
  const zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
  size_t points = 0;
  for (auto _ : state) {
    for (const auto& [from, to] : bench.queries) {
      const zrn::PathGraphPosition start = query.NearestPathPoint(from, filter);
      const zrn::PathGraphPosition end = query.NearestPathPoint(to, filter);
      const Ref<zrn::PathResult> path = query.FindPath(start, end, filter);
      points += path->Points().size();
    }
  }
  // Using the sum after the loop keeps the compiler from discarding the searches as unused.
  benchmark::DoNotOptimize(points);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bench.queries.size()));
}
BENCHMARK(BM_NavmeshPathGraphQuery)->Unit(benchmark::kMillisecond);

// The peer: Detour's own query and filter, the same limits and options.
void BM_PlainDetourQuery(benchmark::State& state) {
  const BenchMesh& bench = SharedBenchMesh();
  dtNavMeshQuery* const query = dtAllocNavMeshQuery();
  query->init(bench.mesh->DetourMesh(), zrn::kDefaultQueryNodes);
  dtQueryFilter filter;
  filter.setIncludeFlags(0xFFFF);
  // Exclusion wins over inclusion in Detour's filter: a polygon with flags 0x8001 matches the
  // include mask but is still rejected, and so is one with no flags at all.
  filter.setExcludeFlags(0x8000);
  const float extents[3] = {30.0f, 30.0f, 3.0f};
  constexpr int kMax = zrn::NavmeshPathGraphQuery::kMaxCorridorPolygons;
  // The buffers are allocated once and reused by all queries, so their allocation stays out of the
  // timed loop.
  std::vector<dtPolyRef> corridor(kMax), straightRefs(kMax);
  std::vector<float> straight(3 * kMax);
  std::vector<unsigned char> straightFlags(kMax);
  size_t points = 0;
  for (auto _ : state) {
    for (const auto& [from, to] : bench.queries) {
      float start[3] = {from.x, from.y, from.z}, end[3] = {to.x, to.y, to.z};
      float startPoint[3], endPoint[3];
      dtPolyRef startRef = 0, endRef = 0;
      query->findNearestPoly(start, extents, &filter, &startRef, startPoint);
      query->findNearestPoly(end, extents, &filter, &endRef, endPoint);
      // A reference of 0 means that no polygon passing the filter was found in the search box, so
      // there is nothing to connect.
      if (startRef == 0 || endRef == 0) continue;
      int corridorCount = 0;
      query->findPath(startRef, endRef, startPoint, endPoint, &filter, corridor.data(), &corridorCount, kMax);
      if (corridorCount <= 0) continue;
      // When the goal cannot be reached, Detour returns a corridor to the polygon nearest to it.
      // The end point is then moved onto that last polygon, so that the straight path ends inside
      // the corridor.
      if (corridor[corridorCount - 1] != endRef) {
        float closest[3];
        query->closestPointOnPoly(corridor[corridorCount - 1], endPoint, closest, nullptr);
        endPoint[0] = closest[0], endPoint[1] = closest[1], endPoint[2] = closest[2];
      }
      int straightCount = 0;
      // The area crossings option also adds a point where the corridor passes into another area,
      // so the sum counts more than the corners.
      query->findStraightPath(startPoint, endPoint, corridor.data(), corridorCount, straight.data(),
                              straightFlags.data(), straightRefs.data(), &straightCount, kMax,
                              DT_STRAIGHTPATH_AREA_CROSSINGS);
      points += static_cast<size_t>(straightCount);
    }
  }
  benchmark::DoNotOptimize(points);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bench.queries.size()));
  dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_PlainDetourQuery)->Unit(benchmark::kMillisecond);

}  // namespace
