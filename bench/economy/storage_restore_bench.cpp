// The storage of world objects with 50,000 loot records: restoring the
// category file (framing check, records, the object made for each, its
// loot group found through the groups' grid and its point booked) beside
// reading the same file into memory with read(2); and saving them (the
// walk, the records, the atomic write) beside writing the same bytes with
// write(2), fdatasync and rename. The payloads are the stand-in's: empty.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/storage_state.h"
#include "economy/stored_object_stream.h"
#include "network/server/economy_settings.h"
#include "platform/path_resolver.h"

namespace storage_restore_bench {

constexpr int kRecords = 50000;
// 70 * 70 = 4,900 groups over a world of 7,000 units, so their centres lie 100 units apart.
constexpr int kGroupsPerSide = 70;
constexpr float kWorldSize = 7000.0f;

// What lies behind every Entity reference in this benchmark. The economy gets it cast to Entity,
// and the world and store below cast it back, so an Entity from elsewhere must not reach them.
struct BenchEntity {
  std::string name;
  Vector3 position{0.0f, 0.0f, 0.0f};
  EconomyLink link;
  // Link answers null until EnsureLink has set this, so a freshly made object starts without a
  // link.
  bool hasLink = false;
};

BenchEntity& Bench(const Entity& entity) {
  return *reinterpret_cast<BenchEntity*>(const_cast<Entity*>(&entity));
}
Entity& AsEntity(BenchEntity& entity) { return *reinterpret_cast<Entity*>(&entity); }

// Keeps two separate sets of objects: the walk visits only those in placed, while restoring adds
// to made. Restored objects therefore never enter a later save, and the benchmarks can run in any
// order without changing the number of records.
class BenchWorld final : public IEconomyWorld {
 public:
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    for (BenchEntity& entity : placed) visitor.Visit(AsEntity(entity), entity.position);
  }
  // Makes an object for whatever type is asked for, apples included, and copies the name and
  // position out of the request. The pointer it returns holds until made is cleared.
  Entity* CreateVehicle(const EconomyCreation& creation) override {
    BenchEntity& entity = made.emplace_back();
    entity.name = std::string(creation.typeName);
    entity.position = creation.position;
    return &AsEntity(entity);
  }
  bool IsKindOf(const Entity&, EconomyEntityClass kind) const override {
    return kind == EconomyEntityClass::kEntityAI || kind == EconomyEntityClass::kInventoryItem;
  }
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    return Bench(entity).name;
  }
  bool IsServer() const override { return true; }
  bool IsWater(float, float) const override { return false; }
  float GroundHeight(float, float) const override { return 0.0f; }
  std::string MissionName() const override { return "bench"; }
  std::string WorldName() const override { return "world"; }
  EconomyEntityFacts Facts(const Entity& entity) const override {
    return EconomyEntityFacts{true, Bench(entity).name, Bench(entity).position};
  }
  std::vector<BenchEntity> placed;
  // A deque, because adding at its end leaves the earlier objects where they are. A vector would
  // move them as it grew and break the pointers already handed to the economy.
  std::deque<BenchEntity> made;
};

// Entity work is reduced to a field access or nothing, so that the measured time belongs to the
// economy's own storage code.
class BenchStore final : public IEconomyEntityStore {
 public:
  EconomyLink* Link(Entity& entity) override {
    return Bench(entity).hasLink ? &Bench(entity).link : nullptr;
  }
  EconomyLink* EnsureLink(Entity& entity) override {
    Bench(entity).hasLink = true;
    return &Bench(entity).link;
  }
  EconomyTransform Transform(const Entity& entity) const override {
    EconomyTransform transform;
    transform.position = Bench(entity).position;
    return transform;
  }
  void SetTransform(Entity& entity, const EconomyTransform& transform) override {
    Bench(entity).position = transform.position;
  }
  void Place(Entity& entity, const EconomyItemPlacement& placement) override {
    Bench(entity).position = placement.position;
  }
  void Publish(Entity&, bool) override {}
  // Writing and reading must stay a pair: this adds no bytes and ReadPayload takes none. If only
  // one of them changed, the reader would no longer stand at the end of the payload.
  bool WritePayload(Entity&, ValuePackWriter&) override { return true; }
  bool ReadPayload(Entity&, StoredObjectStream&) override { return true; }
  bool PersistentId(const Entity&, int32_t&) const override { return false; }
  void RaiseRestoreEvent(Entity&) override {}
  void SetUpAsLoot(Entity&) override {}
  void DisableSimulation(Entity&) override {}
  EconomyItemType ItemType(const Entity&) const override { return {}; }
  bool HasScriptVariables(const Entity&) const override { return false; }
  float GroundOffsetY(const Entity&) const override { return 0.0f; }
};

struct ScratchFolder {
  std::string path =
      (std::filesystem::temp_directory_path() / "storage_restore_bench_XXXXXX").string();
  ScratchFolder() {
    if (mkdtemp(path.data()) == nullptr) std::abort();
    platform::DiskPaths().SetRoots({path});
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// An economy with one loot class, a grid of static loot groups over the
// world and 50,000 apples lying in them.
class BenchEconomy {
 public:
  // The order matters: the world, the store and the settings are in place before the economy is
  // created, and the class and groups exist before the first save. That save produces the file
  // which the restore and read benchmarks open.
  BenchEconomy() {
    InstallEconomyWorld(&world_);
    InstallEconomyEntityStore(&store_);
    TheEconomySettings().instanceId = 1;
    auto& kinds = GetCentralEconomySettings().backend.kinds;
    kinds[1].flags &= ~EconomyCategoryEntry::kSplitIntoCells;
    CentralEconomy& economy = CentralEconomy::Create();
    economy.SetWorldSize(kWorldSize);
    economy.UpdateStoragePaths();
    economy.FindStorageCategory(kDynamicCategory)->CreateFolders(1);
    WRClass& root = economy.CreateRootClass();
    auto record = std::make_unique<WRClass>();
    record->name = "Apple";
    record->flags = WRClass::kPublic;
    record->storageCategory = 1;
    record->parent = &root;
    record->level = WRClass::kTopLevel;
    // The raw pointer is taken before the record is moved into the economy; moving a unique_ptr
    // leaves the object at its address, so the root's child stays valid.
    root.children.push_back(record.get());
    economy.AddClass(std::move(record));
    const float spacing = kWorldSize / static_cast<float>(kGroupsPerSide);
    for (int gx = 0; gx < kGroupsPerSide; ++gx) {
      for (int gz = 0; gz < kGroupsPerSide; ++gz) {
        auto group = std::make_unique<WRLoot_Group>(economy.Loot().GroupNames().FindOrAddIndex("Shed"));
        // Centres sit in the middle of their cells: cell (0, 0) gives (50, 0, 50) and cell (69,
        // 69) gives (6950, 0, 6950). With a radius of 10 and 100 units between centres, no two
        // groups overlap.
        group->position = Vector3((static_cast<float>(gx) + 0.5f) * spacing, 0.0f,
                                  (static_cast<float>(gz) + 0.5f) * spacing);
        group->radius = 10.0f;
        group->height = 10.0f;
        WRLoot_Container& container =
            group->AddContainer(economy.Loot().LocationNames().FindOrAddIndex("shelves"));
        // Twelve points in a row along x, from the centre to 5.5 units away, which keeps them
        // inside the radius of 10.
        for (int i = 0; i < 12; ++i) {
          auto point = std::make_unique<WRLoot_Point>();
          point->position = group->position + Vector3(0.5f * static_cast<float>(i), 0.0f, 0.0f);
          point->flags = kLootPointMemory;
          container.AddPoint(std::move(point));
        }
        economy.Loot().AddStaticGroup(std::move(group));
      }
    }
    world_.placed.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      BenchEntity& apple = world_.placed.emplace_back();
      apple.name = "Apple";
      // Splits i the way the loops above count, as gx * 70 + gz. Apple 75 falls in cell (1, 5) and
      // takes point 3, so it lies at x = 150 + 1.5 = 151.5 and z = 550, exactly on that point.
      // Apples of the same group are 4,900 apart, which shifts the point by 4, so the 10 or 11
      // apples of a group share three of its points.
      const int group = i % (kGroupsPerSide * kGroupsPerSide);
      apple.position = Vector3((static_cast<float>(group / kGroupsPerSide) + 0.5f) * spacing +
                                   0.5f * static_cast<float>(i % 12),
                               0.0f, (static_cast<float>(group % kGroupsPerSide) + 0.5f) * spacing);
    }
    if (!economy.Storage().SaveCategories(0x20)) std::abort();
    path_ = economy.FindStorageCategory(kDynamicCategory)->PathOfCopy(0, -1);
  }
  CentralEconomy& Economy() { return *CentralEconomy::Get(); }
  const std::string& Path() const { return path_; }
  // The system calls need a real path, while Path() gives the name that the economy's file layer
  // resolves below its root.
  std::string DiskPath() const { return *platform::DiskPaths().Resolve(path_); }
  BenchWorld& World() { return world_; }

  static constexpr int32_t kDynamicCategory = 4;

 private:
  // Declared first, so the folder exists before anything else is set up and is removed after the
  // other members are gone.
  ScratchFolder folder_;
  BenchWorld world_;
  BenchStore store_;
  std::string path_;
};

// One bench serves all four benchmarks. Each fetches it before its timed loop, so the costly setup
// is never measured.
BenchEconomy& TheBench() {
  static BenchEconomy bench;
  return bench;
}

void BM_RestoreCategoryFile(benchmark::State& state) {
  BenchEconomy& bench = TheBench();
  CentralEconomy& economy = bench.Economy();
  const WRStorageCategory& category = *economy.FindStorageCategory(BenchEconomy::kDynamicCategory);
  for (auto _ : state) {
    StorageFileIn file;
    // The file is opened and checked anew in every iteration, so that cost is part of the restore
    // time. Anything but a valid file ends the run rather than timing a partial restore.
    if (file.Open(&category, bench.Path(), true) != kStorageValid) std::abort();
    StoredObjectStream in(file.ContentBytes(), file.ContentStart());
    economy.Storage().RestoreFile(economy, in, "dynamic.bin");
    state.PauseTiming();
    // Without this the world would gain 50,000 objects per iteration. Destroying them is kept out
    // of the measured time.
    bench.World().made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RestoreCategoryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadSameFileIntoMemory(benchmark::State& state) {
  const std::string path = TheBench().DiskPath();
  for (auto _ : state) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) std::abort();
    const off_t size = lseek(descriptor, 0, SEEK_END);
    lseek(descriptor, 0, SEEK_SET);
    // Allocated and zero-filled in each iteration, so the time covers getting the memory as well
    // as reading into it.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (read(descriptor, bytes.data(), bytes.size()) != size) std::abort();
    close(descriptor);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadSameFileIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every iteration walks the same placed apples, whatever has been restored in between.
void BM_SaveCategoryFile(benchmark::State& state) {
  CentralEconomy& economy = TheBench().Economy();
  for (auto _ : state) {
    if (!economy.Storage().SaveCategories(0x20)) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SaveCategoryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file is loaded before the timed loop, so only the write, the sync and the rename are
// measured.
void BM_WriteSameBytesSyncRename(benchmark::State& state) {
  const std::string source = TheBench().DiskPath();
  std::vector<uint8_t> bytes(std::filesystem::file_size(source));
  {
    const int descriptor = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || read(descriptor, bytes.data(), bytes.size()) !=
                              static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    close(descriptor);
  }
  // A name of its own beside the saved file: the stored category stays untouched for the other
  // benchmarks, and the rename stays within one file system, which it needs to succeed.
  const std::string target = source + ".plain";
  const std::string temporary = target + ".tmp";
  for (auto _ : state) {
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) std::abort();
    if (write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    if (fdatasync(descriptor) != 0 || close(descriptor) != 0) std::abort();
    if (rename(temporary.c_str(), target.c_str()) != 0) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WriteSameBytesSyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace storage_restore_bench
