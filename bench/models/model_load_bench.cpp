// Loading binarized models: the loading path (the container read, every
// level locked and its geometry read) over the sample models and over a
// generated model of 200,000 vertices in four levels, beside its peer:
// reading the same file into memory and decoding its compressed blocks
// with liblzo2's lzo1x_decompress_safe. Both report bytes of file a second.

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"
#include "bench/models/wavy_grid_model.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "tools/model_builder/model_builder.h"

namespace {

constexpr int32_t kLevels = 4;
// Also sizes the decode buffer of the generated peer, so a larger level enlarges both together.
constexpr int32_t kVerticesALevel = 50'000;

Ref<LODShape> GeneratedModel() {
  return models_bench::WavyGridModel("generated.p3d",
                                     std::vector<int32_t>(kLevels, kVerticesALevel), 250, 60'000);
}

// Saves the model into memory and returns a copy, as the stream ends here. The benchmarks thus
// read the writer's own format without touching the disk.
std::string FileBytes(LODShape& model) {
  QOStrStream out;
  model.SaveBin(out);
  return std::string(out.GetData(), out.GetTotal());
}

// Builds the sample models from their JSON sources. One that can't be built is left out, so the
// load benchmark and its peer cover the same shorter set.
std::vector<Ref<LODShape>> SampleModels() {
  std::vector<Ref<LODShape>> models;
  const char* const source = std::getenv("VORN_SOURCE_DIR");
  for (const char* sample : {"house_small", "crate", "tree", "proxy_loot"}) {
    const std::string path =
        std::string(source != nullptr ? source : ".") + "/data/sample/models/" + sample + ".json";
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(text.str(), sample, error,
                                                    std::string(source != nullptr ? source : ".") + "/data/sample/models");
    if (model) models.push_back(model);
  }
  return models;
}

// The blocks of the model's files as its writer compresses them: every
// per-vertex array of every level (the arrays below 1,024 bytes are stored
// raw and only copied).
std::vector<std::pair<std::string, size_t>> CompressedBlocks(LODShape& model) {
  std::vector<std::pair<std::string, size_t>> blocks;
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  const auto add = [&](const void* data, size_t size) {
    // The limit is in bytes, not elements: 255 packed normals are 1,020 bytes and are skipped, 256
    // are 1,024 and are compressed.
    if (size < 1024 || data == nullptr) return;
    std::vector<unsigned char> packed(size + size / 16 + 67);
    lzo_uint packedSize = 0;
    lzo1x_1_compress(static_cast<const unsigned char*>(data), size, packed.data(), &packedSize,
                     work.data());
    // The compressed bytes are paired with the raw size, which the decoder needs and the LZO data
    // doesn't hold.
    blocks.emplace_back(std::string(reinterpret_cast<const char*>(packed.data()), packedSize),
                        size);
  };
  for (int32_t i = 0; i < model.LevelCount(); ++i) {
    const VertexTableData* const data = model.LevelShape(i)->Data();
    add(data->positions.Data(), sizeof(Vector3) * static_cast<size_t>(data->positions.Size()));
    add(data->normals.PlainArray().Data(),
        4u * static_cast<size_t>(data->normals.PlainArray().Size()));
    add(data->uv0.Values().PlainArray().Data(),
        4u * static_cast<size_t>(data->uv0.Values().PlainArray().Size()));
  }
  return blocks;
}

// One full load: open the container, read the model, then lock each level in turn and read its
// geometry. The levels read from the file object, so it stays in scope until the last one is done.
void LoadAndReadEveryLevel(const std::string& bytes) {
  Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString("bench.p3d"));
  QIStreamDataSource in;
  OpenRange(in, *file);
  Ref<LODShape> model = new LODShape();
  model->name = RString("bench.p3d");
  model->LoadBin(in, *file);
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    // The lock lasts for one pass of the loop, so levels are held one at a time.
    const ShapeRefLock lock(model->LevelRef(i));
    // A lock may yield no shape; such a level is passed over.
    if (Shape* const level = lock.GetShape()) level->LoadGeometry(model->LevelRef(i));
    benchmark::DoNotOptimize(lock.GetShape());
  }
}

// The caller owns both buffers, so their memory is reused from pass to pass. decoded must have
// room for the largest raw block, as every block is written from its start.
void ReadAndDecode(const std::string& bytes,
                   const std::vector<std::pair<std::string, size_t>>& blocks,
                   std::vector<char>& memory, std::vector<unsigned char>& decoded) {
  // Copying the bytes takes the place of reading the file, so the peer pays for the whole file and
  // not only for its compressed blocks.
  memory.assign(bytes.begin(), bytes.end());
  benchmark::DoNotOptimize(memory.data());
  for (const auto& [packed, size] : blocks) {
    // Set for each block, since the decoder takes it as the room allowed and overwrites it with
    // the length produced.
    lzo_uint length = size;
    lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                          decoded.data(), &length, nullptr);
    benchmark::DoNotOptimize(decoded.data());
  }
}

void BM_ModelLoad_Generated(benchmark::State& state) {
  Ref<LODShape> model = GeneratedModel();
  const std::string bytes = FileBytes(*model);
  for (auto _ : state) LoadAndReadEveryLevel(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ModelLoad_Generated)->Unit(benchmark::kMillisecond);

void BM_ModelLoadPeer_Generated(benchmark::State& state) {
  // Comes before CompressedBlocks, which is the first to use liblzo2 here.
  lzo_init();
  Ref<LODShape> model = GeneratedModel();
  const std::string bytes = FileBytes(*model);
  const auto blocks = CompressedBlocks(*model);
  std::vector<char> memory;
  // Sized for the largest array of a level, its positions; the normals and texture coordinates
  // take 4 bytes a vertex.
  std::vector<unsigned char> decoded(kVerticesALevel * sizeof(Vector3));
  for (auto _ : state) ReadAndDecode(bytes, blocks, memory, decoded);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ModelLoadPeer_Generated)->Unit(benchmark::kMillisecond);

void BM_ModelLoad_Samples(benchmark::State& state) {
  std::vector<std::string> files;
  // Building and saving happen once, before the timing; only the saved bytes are used in the loop.
  for (const Ref<LODShape>& model : SampleModels()) files.push_back(FileBytes(*model));
  int64_t total = 0;
  for (const std::string& bytes : files) total += static_cast<int64_t>(bytes.size());
  for (auto _ : state) {
    // A pass loads every sample once, so the bytes of a pass are the sum over all the files.
    for (const std::string& bytes : files) LoadAndReadEveryLevel(bytes);
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_ModelLoad_Samples)->Unit(benchmark::kMicrosecond);

void BM_ModelLoadPeer_Samples(benchmark::State& state) {
  lzo_init();
  std::vector<std::string> files;
  std::vector<std::vector<std::pair<std::string, size_t>>> blocks;
  for (const Ref<LODShape>& model : SampleModels()) {
    files.push_back(FileBytes(*model));
    // Pushed together with the file, so files[i] and blocks[i] belong to the same model.
    blocks.push_back(CompressedBlocks(*model));
  }
  int64_t total = 0;
  for (const std::string& bytes : files) total += static_cast<int64_t>(bytes.size());
  std::vector<char> memory;
  // One buffer of 1 MiB serves all the samples, so the largest raw array of any sample has to fit
  // in it; a bigger sample needs a bigger buffer.
  std::vector<unsigned char> decoded(1 << 20);
  for (auto _ : state) {
    for (size_t i = 0; i < files.size(); ++i) ReadAndDecode(files[i], blocks[i], memory, decoded);
  }
  state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_ModelLoadPeer_Samples)->Unit(benchmark::kMicrosecond);

}  // namespace
