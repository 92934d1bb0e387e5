// Loading one land cell of 2,000 object records from the open world file
// (the models in the bank already: the first load made them) beside its
// peer: reading the same byte range and parsing its 60-byte records into a
// plain array. The load also creates, places and files every object, and
// the cache unloads it again after each run. (Far from the peer: making
// 2,000 objects is not parsing 2,000 records.)

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kCellX = 3;
constexpr int kCellZ = 5;

struct BenchCell {
  BenchCell() {
    SetLogsSilenced(true);
    LandscapeHandle source = CreateLandscape(nullptr, nullptr);
    source->SetDimensions(8, 8, 64, 64, 50);
    ListedWorldObjects objects(8, 50);
    const char* const models[] = {"bench\\house.p3d", "bench\\tree.p3d", "bench\\rock.p3d", "bench\\wall.p3d"};
    for (int i = 0; i < kRecords; ++i) {
      WorldObject object;
      object.fileId = i + 1;
      object.modelName = models[i % 4];
      object.transform.SetIdentity();
      object.transform.SetRotationY(static_cast<float>(i) * 0.01f);
      object.transform.position = Vector3(kCellX * 50.0f + static_cast<float>(i % 50), 0.0f,
                                          kCellZ * 50.0f + static_cast<float>(i / 50));
      objects.Add(object);
    }
    QOStrStream out;
    SerializeBinStream writer(out);
    WorldFileSerializer serializer(*source, "bench.wrp");
    serializer.SetObjectSource(&objects);
    serializer.Serialize(writer);
    bytes.assign(out.GetData(), out.GetData() + out.Tell());
    zrn::ForgetWorld(source.get());
    source.reset();
    world = CreateLandscape(nullptr, nullptr);
    world->ReadWorldFile(std::make_unique<QIStrStream>(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
    start = world->CellObjectDataRange(kCellX, kCellZ).first;
    end = world->CellObjectDataRange(kCellX, kCellZ).second;
  }
  ~BenchCell() {
    zrn::ForgetWorld(world.get());
    world.reset();
    GShapeBank().ClearCaches();
  }

  std::vector<char> bytes;
  LandscapeHandle world;
  int32_t start = 0;
  int32_t end = 0;
};

BenchCell& Cell() {
  static BenchCell cell;
  return cell;
}

void BM_LoadCellObjects(benchmark::State& state) {
  BenchCell& cell = Cell();
  Landscape& world = *cell.world;
  // The models enter the bank with the first load.
  { const ObjectListRef warm = world.UseObjects(kCellX, kCellZ, 0); }
  world.ObjectListsCached()->FreeAll();
  for (auto _ : state) {
    {
      const ObjectListRef list = world.UseObjects(kCellX, kCellZ, 0);
      benchmark::DoNotOptimize(list->Size());
    }
    world.ObjectListsCached()->FreeAll();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadCellObjects)->Unit(benchmark::kMicrosecond);

struct PlainRecord {
  int32_t fileId;
  int32_t modelIndex;
  float transform[12];
  int32_t shapeFlags;
};

void BM_ParseCellRecordsPeer(benchmark::State& state) {
  BenchCell& cell = Cell();
  for (auto _ : state) {
    QIStrStream in(cell.bytes.data(), static_cast<int32_t>(cell.bytes.size()));
    in.Seek(static_cast<uint64_t>(cell.start));
    std::vector<PlainRecord> records(static_cast<size_t>((cell.end - cell.start) / 60));
    for (PlainRecord& record : records) {
      char raw[60];
      in.Read(raw, sizeof raw);
      std::memcpy(&record, raw, sizeof raw);
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ParseCellRecordsPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
