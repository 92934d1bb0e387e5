// Reading the terrain of a world of 1024 land cells and 4096 terrain points
// a side (version 24: LZO1X blocks) beside its peer: copying the file's
// bytes and decoding the same compressed blocks with
// lzo1x_decompress_safe. The reader does both and checks, spreads and
// stores what it decoded, so it stays within a small factor of the peer.

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/landscape.h"
#include "landscape/world_file/world_file.h"
#include "src/base_world/base_world.h"

namespace {

constexpr int kLandRange = 1024;
constexpr int kTerrainRange = 4096;
constexpr size_t kPoints = static_cast<size_t>(kTerrainRange) * kTerrainRange;

std::vector<unsigned char> Compressed(const void* data, size_t size) {
  std::vector<unsigned char> packed(size + size / 16 + 64 + 3);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packedSize = 0;
  lzo1x_1_compress(static_cast<const unsigned char*>(data), size, packed.data(), &packedSize, work.data());
  packed.resize(packedSize);
  return packed;
}

// The world written once: rolling hills, a few textures, cell layers and
// clutter flags that repeat in runs.
struct BenchWorld {
  BenchWorld() {
    lzo_init();
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    landscape->SetDimensions(kLandRange, kLandRange, kTerrainRange, kTerrainRange, 10);
    Scenery& scenery = landscape->GetScenery();
    std::vector<float> heights(kPoints);
    std::vector<uint8_t> flags(kPoints);
    std::vector<int8_t> layers(kPoints);
    for (int z = 0; z < kTerrainRange; ++z) {
      for (int x = 0; x < kTerrainRange; ++x) {
        const size_t i = static_cast<size_t>(z) * kTerrainRange + x;
        heights[i] = std::round((std::sin(x * 0.01f) * 40.0f + std::cos(z * 0.013f) * 25.0f) * 8.0f) / 8.0f;
        flags[i] = static_cast<uint8_t>((x / 64 + z / 64) % 3);
        layers[i] = static_cast<int8_t>((x / 128) % 4 - 1);
        scenery.SetHeight(x, z, heights[i]);
        landscape->_terrainCellFlags(x, z) = flags[i];
        landscape->_cellLayer(x, z) = layers[i];
      }
    }
    scenery._textures = {{"grass.paa"}, {"sand.paa"}, {"rock.paa"}};
    for (int z = 0; z < kLandRange; ++z) {
      for (int x = 0; x < kLandRange; ++x) scenery._texIndex.Set(x, z, static_cast<uint16_t>((x / 32 + z / 32) % 3));
    }
    QOStrStream out;
    SerializeBinStream stream(out);
    WorldFileSerializer(*landscape, "bench.wrp").Serialize(stream);
    file.assign(out.GetData(), out.GetData() + out.Tell());
    // Every compressed block of the file: the terrain cell flags, the cell
    // layers, the heights, the object cell flags (land sized) and the
    // terrain-sized working grid the reader decodes to pass it by.
    const std::vector<uint8_t> objectCellFlags(static_cast<size_t>(kLandRange) * kLandRange, 0);
    const std::vector<uint8_t> clutter(kPoints, 0);
    blocks = {Compressed(flags.data(), kPoints), Compressed(layers.data(), kPoints),
              Compressed(heights.data(), kPoints * 4), Compressed(objectCellFlags.data(), objectCellFlags.size()),
              Compressed(clutter.data(), kPoints)};
    blockSizes = {kPoints, kPoints, kPoints * 4, objectCellFlags.size(), kPoints};
    zrn::ForgetWorld(landscape.get());
  }

  std::vector<char> file;
  std::vector<std::vector<unsigned char>> blocks;
  std::vector<size_t> blockSizes;
};

const BenchWorld& World() {
  static const BenchWorld world;
  return world;
}

void BM_ReadWorldFileTerrain(benchmark::State& state) {
  const BenchWorld& world = World();
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  for (auto _ : state) {
    QIStrStream in(world.file.data(), static_cast<int32_t>(world.file.size()));
    SerializeBinStream stream(in);
    WorldFileSerializer(*landscape, "bench.wrp").Serialize(stream);
    if (stream.GetError() != LSOK) state.SkipWithError("the world file did not read");
    benchmark::DoNotOptimize(landscape->GetScenery().Height(100, 100));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.file.size()));
  zrn::ForgetWorld(landscape.get());
}
BENCHMARK(BM_ReadWorldFileTerrain)->Unit(benchmark::kMillisecond);

void BM_CopyBytesAndDecompressBlocks(benchmark::State& state) {
  const BenchWorld& world = World();
  std::vector<char> copy(world.file.size());
  std::vector<unsigned char> out(kPoints * 4);
  for (auto _ : state) {
    std::memcpy(copy.data(), world.file.data(), world.file.size());
    benchmark::DoNotOptimize(copy.data());
    for (size_t i = 0; i < world.blocks.size(); ++i) {
      lzo_uint produced = world.blockSizes[i];
      lzo1x_decompress_safe(world.blocks[i].data(), world.blocks[i].size(), out.data(), &produced, nullptr);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world.file.size()));
}
BENCHMARK(BM_CopyBytesAndDecompressBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
