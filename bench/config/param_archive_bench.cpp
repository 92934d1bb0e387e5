// Saving and loading 10,000 small objects through the keyed archive, in text
// and binarized form, against writing and reading the same bytes raw.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "core/math/vector3.h"

namespace {

constexpr int kObjects = 10000;

struct Crate final : SerializeClass {
  int32_t id = 0;
  RString kind;
  float health = 1.0f;
  Vector3 position;

  LSError Serialize(ParamArchive& archive) override {
    if (const LSError r = archive.SerializeInt("id", id, 0)) return r;
    if (const LSError r = archive.SerializeString("kind", kind, 0)) return r;
    if (const LSError r = archive.SerializeFloat("health", health, 0)) return r;
    return archive.SerializeVector3("position", position, 0);
  }
};

std::vector<Crate> MakeCrates() {
  std::vector<Crate> crates(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    crates[i].id = i;
    crates[i].kind = i % 2 == 0 ? "WoodenCrate" : "BarrelBlue";
    crates[i].health = 0.5f + static_cast<float>(i % 7) * 0.0625f;
    crates[i].position = Vector3(static_cast<float>(i), 12.5f, static_cast<float>(-i) * 0.25f);
  }
  return crates;
}

std::vector<std::string> ObjectNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kObjects; ++i) names.push_back("crate" + std::to_string(i));
  return names;
}

class BenchFile {
 public:
  explicit BenchFile(const char* name)
      : path_((std::filesystem::temp_directory_path() /
               (std::string("vorn_archive_bench_") + std::to_string(getpid()) + "_" + name))
                  .string()) {}
  ~BenchFile() { std::remove(path_.c_str()); }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

bool Save(const std::vector<Crate>& crates, const std::vector<std::string>& names, const char* path,
          bool binarized) {
  ParamArchiveSave save(1);
  for (int i = 0; i < kObjects; ++i)
    save.SerializeObject(names[i].c_str(), const_cast<Crate&>(crates[i]), 0);
  return save.SaveFile(path, binarized);
}

void BM_ArchiveSave(benchmark::State& state, bool binarized) {
  const std::vector<Crate> crates = MakeCrates();
  const std::vector<std::string> names = ObjectNames();
  const BenchFile file(binarized ? "save.bin" : "save.txt");
  for (auto _ : state) {
    if (!Save(crates, names, file.Path(), binarized)) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(file.Path())));
}

void BM_ArchiveLoad(benchmark::State& state, bool binarized) {
  const std::vector<std::string> names = ObjectNames();
  const BenchFile file(binarized ? "load.bin" : "load.txt");
  if (!Save(MakeCrates(), names, file.Path(), binarized)) {
    state.SkipWithError("save failed");
    return;
  }
  std::vector<Crate> crates(kObjects);
  for (auto _ : state) {
    ParamArchiveLoad load;
    if (!load.LoadFile(file.Path(), binarized)) state.SkipWithError("load failed");
    for (int i = 0; i < kObjects; ++i) load.SerializeObject(names[i].c_str(), crates[i], 0);
    benchmark::DoNotOptimize(crates.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(file.Path())));
}

// The same bytes the text archive writes, written and read without parsing.
std::string TextBytes() {
  const BenchFile file("raw_source.txt");
  Save(MakeCrates(), ObjectNames(), file.Path(), false);
  std::string bytes(std::filesystem::file_size(file.Path()), '\0');
  if (FILE* in = std::fopen(file.Path(), "rb")) {
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), in);
    bytes.resize(read);
    std::fclose(in);
  }
  return bytes;
}

void BM_RawWrite(benchmark::State& state) {
  const std::string bytes = TextBytes();
  const BenchFile file("raw.txt");
  for (auto _ : state) {
    FILE* out = std::fopen(file.Path(), "wb");
    if (out == nullptr) {
      state.SkipWithError("cannot write");
      return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_RawRead(benchmark::State& state) {
  const std::string bytes = TextBytes();
  const BenchFile file("raw_read.txt");
  if (FILE* out = std::fopen(file.Path(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  std::string buffer(bytes.size(), '\0');
  for (auto _ : state) {
    FILE* in = std::fopen(file.Path(), "rb");
    if (in == nullptr) {
      state.SkipWithError("cannot read");
      return;
    }
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK_CAPTURE(BM_ArchiveSave, Text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveSave, Binarized, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveLoad, Text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveLoad, Binarized, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

}  // namespace
