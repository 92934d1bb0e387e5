// The heights of a 256 x 256 cell area beyond the border (four noise tiles)
// beside its peer: the same number of plain grid reads through
// Landscape::GetGridSample inside the grid. And a terrain segment's outside
// patch (64 x 64 points across the border) filled in tiles beside its peer,
// the same patch filled point by point.

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/grid_rect.h"
#include "landscape/land_segment.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "weather/outside_terrain.h"

namespace {

constexpr int kSide = 512;
constexpr int kArea = 256;

struct BenchTerrain {
  BenchTerrain() {
    SetLogsSilenced(true);
    world = CreateLandscape(nullptr, nullptr);
    world->SetDimensions(kSide / 2, kSide / 2, kSide, kSide, 50);
    Scenery& scenery = world->GetScenery();
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) {
        scenery.SetHeight(x, z, static_cast<float>((x * 13 + z * 7) % 97) * 0.5f + 0.1f * static_cast<float>(x));
      }
    }
    terrain.Init(scenery._heights.Data(), kSide, kSide, scenery._heights.Width(), 50);
    out.resize(static_cast<size_t>(OutsideTerrain::kTileSize) * OutsideTerrain::kTileSize);
  }
  ~BenchTerrain() { zrn::ForgetWorld(world.get()); }
  LandscapeHandle world;
  OutsideTerrain terrain;
  std::vector<float> out;
};

BenchTerrain& Terrain() {
  static BenchTerrain terrain;
  return terrain;
}

void BM_OutsideTerrainTiles(benchmark::State& state) {
  BenchTerrain& t = Terrain();
  for (auto _ : state) {
    // Two tiles wholly synthetic and two with the edge blend band.
    for (int tz = -kArea; tz < 0; tz += OutsideTerrain::kTileSize) {
      for (int tx = 0; tx < kArea; tx += OutsideTerrain::kTileSize) {
        t.terrain.FillTile(t.out.data(), tx, tz, 1);
        benchmark::DoNotOptimize(t.out.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kArea * kArea);
}
BENCHMARK(BM_OutsideTerrainTiles);

void BM_GridSamplesInside(benchmark::State& state) {
  BenchTerrain& t = Terrain();
  const Landscape& world = *t.world;
  for (auto _ : state) {
    float sum = 0;
    for (int z = 0; z < kArea; ++z) {
      for (int x = 0; x < kArea; ++x) sum += world.GetGridSample(x + 100, z + 100);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kArea * kArea);
}
BENCHMARK(BM_GridSamplesInside);

// The bench world with its synthesis as its outside data, for the patch.
struct SynthesizedTerrain {
  SynthesizedTerrain() {
    SetLogsSilenced(true);
    world = CreateLandscape(nullptr, nullptr);
    world->SetDimensions(kSide / 2, kSide / 2, kSide, kSide, 50);
    Scenery& scenery = world->GetScenery();
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) {
        scenery.SetHeight(x, z, static_cast<float>((x * 13 + z * 7) % 97) * 0.5f + 0.1f * static_cast<float>(x));
      }
    }
    auto synthesized = std::make_unique<OutsideTerrain>();
    synthesized->Init(scenery._heights.Data(), kSide, kSide, scenery._heights.Width(), 50);
    scenery._outsideData = std::move(synthesized);
  }
  ~SynthesizedTerrain() { zrn::ForgetWorld(world.get()); }
  LandscapeHandle world;
};

SynthesizedTerrain& Synthesized() {
  static SynthesizedTerrain terrain;
  return terrain;
}

// A segment's terrain rectangle reaching 24 cells beyond the border.
constexpr GridRect kBorderSegment{-24, 100, 24, 148};

void BM_OutsidePatchTiles(benchmark::State& state) {
  const Scenery& scenery = Synthesized().world->GetScenery();
  for (auto _ : state) {
    OutsideHeightPatch patch;
    patch.Fill(scenery, kBorderSegment);
    benchmark::DoNotOptimize(patch.heights.data());
  }
}
BENCHMARK(BM_OutsidePatchTiles)->Unit(benchmark::kMicrosecond);

void BM_OutsidePatchPointByPoint(benchmark::State& state) {
  const Scenery& scenery = Synthesized().world->GetScenery();
  OutsideHeightPatch shape;
  shape.Fill(scenery, kBorderSegment);
  for (auto _ : state) {
    std::vector<float> heights(shape.heights.size());
    for (int z = 0; z < shape.height; ++z) {
      for (int x = 0; x < shape.width; ++x) {
        heights[static_cast<size_t>(z * shape.width + x)] = scenery.GridSample(shape.x0 + x, shape.z0 + z);
      }
    }
    benchmark::DoNotOptimize(heights.data());
  }
}
BENCHMARK(BM_OutsidePatchPointByPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
