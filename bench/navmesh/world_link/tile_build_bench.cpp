// The sample island's own tiles, as the server builds them at its first
// start: the world is built from its description with the sample models,
// every tile's geometry is gathered once as the mesh gathers it, and then
// each tile is built again and again by the tile generator and, on the same
// triangles with the same cells, heights and slope, by Recast's plain
// solo-mesh pipeline. Terrain-only tiles (geometry class 0), tiles with
// objects (1) and tiles with buildings (2) are measured apart.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/navmesh/plain_recast_tile.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "navmesh/generation/navmesh_tile_generator.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/world_link/world_navigation_impl.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "src/base_world/base_world.h"
#include "tools/world_builder/world_description.h"

namespace {

struct SampleTile {
  zrn::NavMeshTileInGenerator input;
  zrn::NavmeshGenParams params;
  zrn::NavMeshBuildConfig config;
  tile_bench::PlainTriangles plain;
};

// Keeps a copy of every tile's input and settings, then builds it.
class RecordingTileGenerator final : public zrn::NavMeshTileGenerator {
 public:
  RecordingTileGenerator(std::vector<SampleTile>& tiles, std::mutex& lock) : tiles_(tiles), lock_(lock) {}
  bool Generate(zrn::NavMeshTileInGenerator& input, const zrn::NavmeshGenParams& params) override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      tiles_.push_back(SampleTile{input, params, {}, {}});
    }
    return generator_.Generate(input, params);
  }

 private:
  std::vector<SampleTile>& tiles_;
  std::mutex& lock_;
  zrn::RecastNavMeshTileGenerator generator_;
};

std::vector<SampleTile> GatherSampleIslandTiles() {
  std::vector<SampleTile> tiles;
  std::ifstream in(VORN_TILE_BENCH_WORLD, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_builder::BuiltWorld built;
  std::string error;
  if (!world_builder::BuildWorld(text.str(), VORN_TILE_BENCH_WORLD, *landscape, built, error)) return tiles;
  world_builder::LoadObjectModels(*landscape, "structures", VORN_TILE_BENCH_MODELS);
  std::mutex lock;
  {
    const LandscapeNavMeshTerrain terrain(landscape.get());
    WorldNavMeshObjects objects(landscape.get());
    zrn::PathGraphNavMesh mesh(nullptr, &terrain);
    InstallNavMeshGeneration(mesh, &terrain, &objects);
    mesh.SetGeneratorFactory([&tiles, &lock] { return std::make_unique<RecordingTileGenerator>(tiles, lock); });
    mesh.Load("");
    BuildEveryNavMeshTile(mesh);
  }
  zrn::ForgetWorld(landscape.get());
  landscape.reset();
  GShapeBank().ClearCaches();
  for (SampleTile& tile : tiles) {
    tile.input.tileData.clear();
    if (!zrn::MakeNavMeshBuildConfig(tile.input, tile.params, tile.config, error)) continue;
    tile.plain = tile_bench::PlainTrianglesOf(tile.input);
  }
  return tiles;
}

const std::vector<SampleTile>& SampleIslandTiles() {
  static const std::vector<SampleTile> tiles = GatherSampleIslandTiles();
  return tiles;
}

std::vector<const SampleTile*> TilesOfClass(int32_t geometryClass) {
  std::vector<const SampleTile*> chosen;
  for (const SampleTile& tile : SampleIslandTiles()) {
    if (tile.input.geometryClass == geometryClass && tile.config.width > 0) chosen.push_back(&tile);
  }
  return chosen;
}

void BM_SampleIslandTileGenerator(benchmark::State& state) {
  const std::vector<const SampleTile*> tiles = TilesOfClass(static_cast<int32_t>(state.range(0)));
  if (tiles.empty()) state.SkipWithError("no sample island tiles of that class");
  std::vector<zrn::NavMeshTileInGenerator> inputs;
  for (const SampleTile* tile : tiles) inputs.push_back(tile->input);
  zrn::RecastNavMeshTileGenerator generator;
  for (auto _ : state) {
    for (size_t t = 0; t < inputs.size(); ++t) {
      generator.Generate(inputs[t], tiles[t]->params);
      benchmark::DoNotOptimize(inputs[t].tileData.data());
    }
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_SampleIslandTileGenerator)->Arg(0)->Arg(1)->Arg(2)->ArgName("class")->Unit(benchmark::kMillisecond);

void BM_SampleIslandPlainRecast(benchmark::State& state) {
  const std::vector<const SampleTile*> tiles = TilesOfClass(static_cast<int32_t>(state.range(0)));
  if (tiles.empty()) state.SkipWithError("no sample island tiles of that class");
  rcContext context(false);
  for (auto _ : state) {
    for (const SampleTile* tile : tiles) {
      benchmark::DoNotOptimize(tile_bench::BuildPlainRecastTile(context, tile->plain, tile->config));
    }
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_SampleIslandPlainRecast)->Arg(0)->Arg(1)->Arg(2)->ArgName("class")->Unit(benchmark::kMillisecond);

}  // namespace
