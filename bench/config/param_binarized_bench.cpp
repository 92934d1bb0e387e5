// The binarized form against the text form of the same tree, binarized
// loading from disk against reading the file's bytes alone, and merging many
// addon trees into one global configuration.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/param_update.h"

namespace {

// A configuration shaped like a game's: a few top classes holding many
// classes, each with a base, a handful of values of every kind and arrays.
void BuildConfig(ParamFile& file, int classes, const char* prefix = "") {
  ParamClass* const vehicles = file.AddClass("CfgVehicles");
  ParamClass* const weapons = file.AddClass("CfgWeapons");
  ParamClass* const base = vehicles->AddClass("All");
  base->AddFloat("mass", 1.0f);
  for (int i = 0; i < classes; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%sItem%d", prefix, i);
    ParamClass* const entry = (i % 3 == 0 ? weapons : vehicles)->AddClass(name);
    if (i % 3 != 0) entry->SetBase(base);
    entry->Add("displayName", "A long display name for the item");
    entry->Add("model", "\\data\\models\\item.p3d");
    entry->AddInt("scope", 2);
    entry->AddFloat("weight", 1.25f * static_cast<float>(i));
    entry->AddInt64("id", 10000000000LL + i);
    const ParamEntryPtr hit = entry->AddArray("hitPoints");
    for (int k = 0; k < 6; ++k) hit->AddValue(0.5f * static_cast<float>(k));
    const ParamEntryPtr names = entry->AddArray("names");
    names->AddValue("first");
    names->AddValue("second");
    ParamClass* const sub = entry->AddClass("Damage");
    sub->AddFloat("armor", 10.0f);
    sub->AddInt("explosive", 0);
  }
}

std::string SaveBin(ParamFile& file) {
  QOStrStream out;
  file.SaveBinStream(out);
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

std::string SaveText(const ParamFile& file) {
  QOStrStream out;
  file.SaveText(out, 0, "\r\n");
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

void BM_LoadBinarized(benchmark::State& state) {
  ParamFile source("bench.bin");
  BuildConfig(source, static_cast<int>(state.range(0)));
  const std::string bytes = SaveBin(source);
  for (auto _ : state) {
    ParamFile file("bench.bin");
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    benchmark::DoNotOptimize(file.LoadBinStream(in));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["fileBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadBinarized)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same tree parsed from the text the writer gives (already
// preprocessed, as the parser receives it).
void BM_ParseText(benchmark::State& state) {
  ParamFile source("bench.cpp");
  BuildConfig(source, static_cast<int>(state.range(0)));
  const std::string text = SaveText(source);
  for (auto _ : state) {
    ParamFile file("bench.cpp");
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    benchmark::DoNotOptimize(file.ParseStream(in));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["fileBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveBinarized(benchmark::State& state) {
  ParamFile source("bench.bin");
  BuildConfig(source, static_cast<int>(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    QOStrStream out;
    benchmark::DoNotOptimize(source.SaveBinStream(out));
    bytes += static_cast<int64_t>(out.GetTotal());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SaveBinarized)->Arg(10000)->Unit(benchmark::kMillisecond);

// A binarized file on disk, written once per process.
class BinarizedFile {
 public:
  explicit BinarizedFile(int classes) {
    path_ = (std::filesystem::temp_directory_path() /
             ("vorn_param_bench_" + std::to_string(classes) + ".bin"))
                .string();
    ParamFile source;
    BuildConfig(source, classes);
    source.SaveBin(path_.c_str());
    size_ = static_cast<int64_t>(std::filesystem::file_size(path_));
  }
  ~BinarizedFile() { std::filesystem::remove(path_); }
  const std::string& Path() const { return path_; }
  int64_t Size() const { return size_; }

 private:
  std::string path_;
  int64_t size_ = 0;
};

void BM_LoadBinarizedFile(benchmark::State& state) {
  const BinarizedFile bench(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ParamFile file;
    benchmark::DoNotOptimize(file.LoadBin(bench.Path().c_str()));
  }
  state.SetBytesProcessed(state.iterations() * bench.Size());
}
BENCHMARK(BM_LoadBinarizedFile)->Arg(10000)->Unit(benchmark::kMillisecond);

// The bandwidth the load cannot beat: the same file's bytes read through the
// same stream, and through the C++ library.
void BM_ReadFileStream(benchmark::State& state) {
  const BinarizedFile bench(static_cast<int>(state.range(0)));
  std::vector<char> buffer(static_cast<size_t>(bench.Size()));
  for (auto _ : state) {
    QIFStreamB in;
    in.AutoOpen(bench.Path().c_str());
    in.PreRead(static_cast<uint64_t>(bench.Size()));
    benchmark::DoNotOptimize(in.Read(buffer.data(), buffer.size()));
  }
  state.SetBytesProcessed(state.iterations() * bench.Size());
}
BENCHMARK(BM_ReadFileStream)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadFileStd(benchmark::State& state) {
  const BinarizedFile bench(static_cast<int>(state.range(0)));
  std::vector<char> buffer(static_cast<size_t>(bench.Size()));
  for (auto _ : state) {
    std::ifstream in(bench.Path(), std::ios::binary);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * bench.Size());
}
BENCHMARK(BM_ReadFileStd)->Arg(10000)->Unit(benchmark::kMillisecond);

// Many addons, each adding its own classes to the shared top classes and
// overriding some of the first addon's.
void BM_MergeAddons(benchmark::State& state) {
  const int addons = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<ParamFile>> files;
  for (int a = 0; a < addons; ++a) {
    auto file = std::make_unique<ParamFile>("addon.cpp");
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "A%d_", a % 4 == 0 ? 0 : a);
    BuildConfig(*file, 200, prefix);
    files.push_back(std::move(file));
  }
  for (auto _ : state) {
    ParamFile global("global");
    for (const std::unique_ptr<ParamFile>& addon : files) global.Update(*addon);
    global.SetFile(&global);
    benchmark::DoNotOptimize(global.GetEntryCount());
  }
  state.SetItemsProcessed(state.iterations() * addons);
  // Linear merging keeps the time per addon flat as the count grows.
  state.counters["seconds_per_addon"] = benchmark::Counter(
      addons, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeAddons)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
