// The economy's spawn placement on a navigation mesh of 4 by 4 tiles of
// 16 m with building footprints and ponds: what a character's spawn asks
// (is there a mesh, then the nearest walkable point within 1.5 m under the
// economy's flags) beside a plain Detour query and filter finding the
// nearest polygon in the same box around the same points. Items are
// spawn points.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/economy_nav_mesh.h"
#include "navmesh/path_graph_navmesh.h"
#include "tests/navmesh/support/test_tiles.h"

namespace {

constexpr int32_t kBenchTiles = 4;
constexpr float kBenchTileWidth = 16.0f;
constexpr size_t kBenchPoints = 10000;
constexpr float kSpawnRadius = 1.5f;
constexpr EconomyNavFilter kSpawnFilter{0x0009, 0x01B0};

struct BenchMesh {
  std::unique_ptr<zrn::PathGraphNavMesh> mesh;
  std::vector<Vector3> points;
};

BenchMesh& SharedBenchMesh() {
  static BenchMesh built = [] {
    BenchMesh bench;
    bench.mesh = std::make_unique<zrn::PathGraphNavMesh>(nullptr, nullptr);
    zrn::NavmeshGenParams params;
    bench.mesh->BuildSource().PrepareTileParams(params, kBenchTileWidth, kBenchTileWidth,
                                                kBenchTiles, kBenchTiles);
    bench.mesh->InitNavMesh(params);
    for (int32_t z = 0; z < kBenchTiles; ++z) {
      for (int32_t x = 0; x < kBenchTiles; ++x) {
        navmesh_test::TestTileSpec layout;
        layout.tileX = x, layout.tileZ = z, layout.tileWidth = kBenchTileWidth;
        const float x0 = static_cast<float>(x) * kBenchTileWidth,
                    z0 = static_cast<float>(z) * kBenchTileWidth;
        layout.areas.push_back({x0 + 3, z0 + 3, x0 + 9, z0 + 9, 0});
        layout.areas.push_back({x0 + 10, z0 + 10, x0 + 14, z0 + 14, 2});
        const std::vector<unsigned char> stored = navmesh_test::BuildStoredTile(layout);
        std::string error;
        bench.mesh->AddStoredTile(stored.data(), stored.size(), 0, error);
      }
    }
    uint32_t seed = 335;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (size_t i = 0; i < kBenchPoints; ++i) {
      const float extent = kBenchTiles * kBenchTileWidth;
      bench.points.emplace_back(next() * extent, next() * 2.0f, next() * extent);
    }
    return bench;
  }();
  return built;
}

zrn::PathGraphNavMesh* BenchMeshSource() {
  return SharedBenchMesh().mesh.get();
}

void BM_EconomySpawnPlacement(benchmark::State& state) {
  const BenchMesh& bench = SharedBenchMesh();
  const NavMeshEconomyQuery query(&BenchMeshSource);
  size_t placed = 0;
  for (auto _ : state) {
    for (const Vector3& point : bench.points) {
      if (!query.HasMesh()) continue;
      if (query.NearestPoint(point, kSpawnRadius, kSpawnFilter).has_value()) ++placed;
    }
  }
  benchmark::DoNotOptimize(placed);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bench.points.size()));
}
BENCHMARK(BM_EconomySpawnPlacement)->Unit(benchmark::kMillisecond);

// The peer: Detour's own query and filter, the same box and flags.
void BM_PlainFindNearestPoly(benchmark::State& state) {
  const BenchMesh& bench = SharedBenchMesh();
  dtNavMeshQuery* const query = dtAllocNavMeshQuery();
  query->init(bench.mesh->DetourMesh(), zrn::kDefaultQueryNodes);
  dtQueryFilter filter;
  filter.setIncludeFlags(kSpawnFilter.include);
  filter.setExcludeFlags(kSpawnFilter.exclude);
  const float extents[3] = {kSpawnRadius, kSpawnRadius, kSpawnRadius};
  size_t placed = 0;
  for (auto _ : state) {
    for (const Vector3& point : bench.points) {
      const float centre[3] = {point.x, point.y, point.z};
      float found[3];
      dtPolyRef ref = 0;
      query->findNearestPoly(centre, extents, &filter, &ref, found);
      if (ref != 0) ++placed;
    }
  }
  benchmark::DoNotOptimize(placed);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bench.points.size()));
  dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_PlainFindNearestPoly)->Unit(benchmark::kMillisecond);

}  // namespace
