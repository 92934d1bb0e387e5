// Building one 50 m navigation tile at 0.25 m cells from made-up triangles
// (the sample island's own tiles are measured in world_link/): the
// tile generator (area rasterization, the system's classification passes,
// door links, the stored form) beside Recast's plain solo-mesh pipeline
// (rasterize, the three filters, compact, erode, regions, contours,
// polygons, Detour's tile) with the same cells, heights and slope on the same
// triangles. Rolling terrain alone, and the terrain with a walled house.

#include <benchmark/benchmark.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/navmesh/plain_recast_tile.h"
#include "navmesh/generation/navmesh_tile_generator.h"

namespace {

constexpr float kTileBenchWidth = 50.0f;
constexpr int kTileBenchCells = 200;
constexpr float kTileBenchGridStep = 2.0f;
constexpr float kTileBenchMargin = 6.0f;

float BenchHeight(float x, float z) { return 8.0f + 3.0f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.02f * x; }

void BenchQuad(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  out.insert(out.end(), {a, b, d, b, c, d});
}

std::vector<Vector3> BenchTerrain() {
  std::vector<Vector3> vertices;
  for (float z = -kTileBenchMargin; z < kTileBenchWidth + kTileBenchMargin; z += kTileBenchGridStep) {
    for (float x = -kTileBenchMargin; x < kTileBenchWidth + kTileBenchMargin; x += kTileBenchGridStep) {
      const float x1 = x + kTileBenchGridStep, z1 = z + kTileBenchGridStep;
      BenchQuad(vertices, Vector3(x, BenchHeight(x, z), z), Vector3(x1, BenchHeight(x1, z), z),
                Vector3(x1, BenchHeight(x1, z1), z1), Vector3(x, BenchHeight(x, z1), z1));
    }
  }
  return vertices;
}

// A 12 x 10 m house: floor, roof and four 3 m walls of 0.3 m, one with a
// doorway.
std::vector<Vector3> BenchHouse() {
  std::vector<Vector3> vertices;
  const float floorY = 12.0f, roofY = 15.5f;
  const auto box = [&vertices](float x0, float y0, float z0, float x1, float y1, float z1) {
    const Vector3 p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                          {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    BenchQuad(vertices, p[4], p[5], p[6], p[7]);
    BenchQuad(vertices, p[3], p[2], p[1], p[0]);
    BenchQuad(vertices, p[0], p[1], p[5], p[4]);
    BenchQuad(vertices, p[1], p[2], p[6], p[5]);
    BenchQuad(vertices, p[2], p[3], p[7], p[6]);
    BenchQuad(vertices, p[3], p[0], p[4], p[7]);
  };
  box(18, 5, 20, 30, floorY, 30);
  box(18, roofY, 20, 30, roofY + 0.3f, 30);
  box(18, floorY, 20, 30, roofY, 20.3f);
  box(18, floorY, 29.7f, 30, roofY, 30);
  box(18, floorY, 20, 18.3f, roofY, 30);
  box(29.7f, floorY, 20, 30, roofY, 24);
  box(29.7f, floorY, 26, 30, roofY, 30);
  return vertices;
}

zrn::NavmeshGenParams BenchParams() {
  zrn::NavmeshGenParams params;
  params.tileWidthX = params.tileWidthZ = kTileBenchWidth;
  params.standHeight = 1.5f;
  params.crouchHeight = 1.0f;
  params.proneHeight = 0.5f;
  params.diameter = 0.6f;
  params.maxStepHeight = 0.4f;
  params.maxSlope = 50.0f;
  params.cellLevels[0] = {kTileBenchCells, kTileBenchCells, kTileBenchWidth, kTileBenchWidth};
  return params;
}

zrn::NavMeshTileInGenerator BenchInput(bool house) {
  zrn::NavMeshTileInGenerator input;
  input.boxMax = Vector3(kTileBenchWidth, 0, kTileBenchWidth);
  input.areas.resize(house ? 2 : 1);
  input.areas[0].category = 0;
  input.areas[0].vertices = BenchTerrain();
  if (house) {
    input.areas[1].category = 6;
    input.areas[1].vertices = BenchHouse();
  }
  return input;
}

void BM_NavMeshTileGenerator(benchmark::State& state) {
  zrn::NavMeshTileInGenerator input = BenchInput(state.range(0) != 0);
  const zrn::NavmeshGenParams params = BenchParams();
  zrn::RecastNavMeshTileGenerator generator;
  for (auto _ : state) {
    if (!generator.Generate(input, params)) state.SkipWithError("tile not built");
    benchmark::DoNotOptimize(input.tileData.data());
  }
}
BENCHMARK(BM_NavMeshTileGenerator)->Arg(0)->Arg(1)->ArgName("house")->Unit(benchmark::kMillisecond);

// Recast's solo-mesh pipeline as its sample runs it, one tile.
void BM_PlainRecastTile(benchmark::State& state) {
  const zrn::NavMeshTileInGenerator input = BenchInput(state.range(0) != 0);
  zrn::NavMeshBuildConfig config;
  std::string error;
  if (!zrn::MakeNavMeshBuildConfig(input, BenchParams(), config, error)) state.SkipWithError(error.c_str());
  const tile_bench::PlainTriangles triangles = tile_bench::PlainTrianglesOf(input);
  rcContext context(false);
  for (auto _ : state) {
    if (!tile_bench::BuildPlainRecastTile(context, triangles, config)) state.SkipWithError("tile not built");
  }
}
BENCHMARK(BM_PlainRecastTile)->Arg(0)->Arg(1)->ArgName("house")->Unit(benchmark::kMillisecond);

}  // namespace
