// Saving a 20 MB storage file through the atomic path (framing, temporary
// file, sync, rename, folder sync) beside a plain write, fdatasync and
// rename of the same bytes; and the restock choice over 5,000 types beside
// std::max_element over the same scores, computed beforehand.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "platform/path_resolver.h"

namespace {

// 20 * 1,048,576 = 20,971,520 bytes.
constexpr size_t kFileBytes = 20u << 20;

// The bytes are built on the first call and shared by both saves; each is the low byte of one draw
// from a fixed seed.
const std::string& Content() {
  static const std::string content = [] {
    std::string bytes(kFileBytes, '\0');
    std::mt19937 random(20);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }();
  return content;
}

// A scratch folder below the system's temporary folder, made the file
// layer's only root for the run.
struct ScratchFolder {
  // Initialised before the constructor's body runs, as mkdtemp needs the whole template and
  // overwrites its six X characters in place with the name it made.
  std::string path = (std::filesystem::temp_directory_path() / "storage_bench_XXXXXX").string();
  ScratchFolder() {
    if (mkdtemp(path.data()) == nullptr) std::abort();
    platform::DiskPaths().SetRoots({path});
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

void BM_StorageFileAtomicSave(benchmark::State& state) {
  // Called for its effect alone: the first call makes the scratch folder and sets it as the root,
  // which must happen before the category's relative file name is used.
  Folder();
  WRStorageCategory category = DefaultStorageCategories()[4];
  category.rotated = false;
  category.UpdatePath("");
  // Set after UpdatePath, so that this name stands whatever that call leaves in the field. Every
  // iteration commits to the same name and so replaces the file of the one before.
  category.currentFilePath = "dynamic.bin";
  for (auto _ : state) {
    StorageFileOut file(category);
    if (!file.Content().Buffer().Put(Content().data(), Content().size())) std::abort();
    if (!file.Commit(category.currentFilePath)) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFileBytes));
}
// Real time is reported because a sync mostly waits for the disk, which CPU time would not show.
BENCHMARK(BM_StorageFileAtomicSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteSyncRename(benchmark::State& state) {
  const std::string target = Folder() + "/plain.bin";
  const std::string temporary = Folder() + "/plain.bin.tmp";
  for (auto _ : state) {
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) std::abort();
    // A short write counts as a failure, so each measured iteration has written all the bytes in
    // one call.
    if (write(descriptor, Content().data(), Content().size()) !=
        static_cast<ssize_t>(Content().size())) {
      std::abort();
    }
    // The data is synced before the rename, so the final name never points at bytes that have not
    // reached the disk. The folder itself is not synced here, unlike in the atomic path.
    if (fdatasync(descriptor) != 0 || close(descriptor) != 0) std::abort();
    if (rename(temporary.c_str(), target.c_str()) != 0) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PlainWriteSyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kTypes = 5000;

// The types that both choices weigh. The records are held by pointer, so the references given to
// the hierarchy stay valid while the vector grows, and they are declared before the hierarchy, so
// they outlive it on destruction.
struct Types {
  std::vector<std::unique_ptr<WRClass>> classes;
  WRClassHierarchy hierarchy;
  std::vector<int64_t> scores;
  Types() {
    std::mt19937 random(5000);
    for (int i = 0; i < kTypes; ++i) {
      auto record = std::make_unique<WRClass>();
      record->name = "type_" + std::to_string(i);
      record->flags = WRClass::kPublic;
      WRStatItem& type = *hierarchy.Register(*record);
      type.flags = WRStatItem::kClassExists | WRStatItem::kHasLootGroups | WRStatItem::kMissing;
      type.nominal = 1 + static_cast<int32_t>(random() % 50);
      type.count = static_cast<int32_t>(random() % 50);
      type.cost = 100;
      classes.push_back(std::move(record));
    }
    // Scores are taken in the hierarchy's own order once all types are registered. Nominal 30 with
    // count 10 at cost 100 gives 2,000; nominal 5 with count 20 would be negative and becomes 0.
    // The subtraction is done in 64 bits.
    hierarchy.ForEachType([&](const WRStatItem& type) {
      scores.push_back(std::max<int64_t>(0, (int64_t{type.nominal} - type.count) * type.cost));
    });
  }
};

Types& TheTypes() {
  static Types types;
  return types;
}

void BM_NextRespawnCandidate(benchmark::State& state) {
  Types& types = TheTypes();
  for (auto _ : state) {
    WRStatItem* chosen = types.hierarchy.NextRespawnCandidate();
    benchmark::DoNotOptimize(chosen);
    // Untouched again, so every turn weighs all the types.
    if (chosen != nullptr) chosen->flags &= ~WRStatItem::kTouched;
  }
  state.SetItemsProcessed(state.iterations() * kTypes);
}
BENCHMARK(BM_NextRespawnCandidate);

// Scans a flat array of ready scores, with no flags to test and no score to compute, which makes
// it the floor for the choice above.
void BM_MaxElementOverScores(benchmark::State& state) {
  const std::vector<int64_t>& scores = TheTypes().scores;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::max_element(scores.begin(), scores.end()));
  }
  state.SetItemsProcessed(state.iterations() * kTypes);
}
BENCHMARK(BM_MaxElementOverScores);

}  // namespace
