// The quick scan of a mission file beside glibc's strcasestr over the same
// 4 KiB, and the mission list over 500 configured missions beside parsing
// their "description.ext" files alone: what listing adds to the files'
// own work (string tables, mission files, overview lookups).

#include <benchmark/benchmark.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "missions/mission_list.h"
#include "missions/quoted_value.h"
#include "platform/path_resolver.h"

namespace {

// A mission file whose key lies at its end, so both scans read it all.
std::string MissionText() {
  std::string text = "version=12;\nclass Mission\n{\n";
  while (text.size() < kQuotedValueWindow - 64) {
    text += "\tclass Item0 {side=\"WEST\"; vehicle=\"SoldierWB\"; rank=\"SERGEANT\";};\n";
  }
  text.resize(kQuotedValueWindow - 40, ' ');
  text += "briefingName = \"The last hour\";\n";
  text.resize(kQuotedValueWindow, ' ');
  return text;
}

void BM_ReadQuotedValue(benchmark::State& state) {
  const std::string text = MissionText();
  for (auto _ : state) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    benchmark::DoNotOptimize(ReadQuotedValue(in, "briefingName", 12));
  }
}
BENCHMARK(BM_ReadQuotedValue);

void BM_StrcasestrSameBytes(benchmark::State& state) {
  const std::string text = MissionText();
  for (auto _ : state) {
    // The same copy out of a stream into a window, then the search.
    char window[kQuotedValueWindow + 1];
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    const uint64_t n = in.Read(window, kQuotedValueWindow);
    window[n] = 0;
    benchmark::DoNotOptimize(strcasestr(window, "briefingName"));
  }
}
BENCHMARK(BM_StrcasestrSameBytes);

constexpr int kMissions = 500;

// 500 mission folders below the working folder and their classes in the
// global configuration.
class GeneratedMissions {
 public:
  GeneratedMissions()
      : previous_(std::filesystem::current_path()),
        root_(std::filesystem::temp_directory_path() /
              ("vorn_mission_list_bench_" + std::to_string(getpid()))) {
    std::string config = "class CfgMissions { class MPMissions {\n";
    for (int i = 0; i < kMissions; ++i) {
      const std::string name = "m" + std::to_string(i);
      const std::filesystem::path folder = root_ / "mpmissions" / (name + ".island");
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "description.ext")
          << "class Header { gameType = \"COOP\"; minPlayers = 1; maxPlayers = 16; };\n"
             "onLoadName = \"Mission " << i << "\";\nrespawn = 3;\n";
      std::ofstream(folder / "mission.sqm")
          << "class Mission { class Intel { briefingName = \"Mission " << i << "\"; }; };\n";
      config += "class " + name + " { directory = \"mpmissions\\" + name + ".island\"; };\n";
    }
    config += "}; };\n";
    std::filesystem::current_path(root_);
    // The server confines its paths to its data folders at start-up.
    platform::DiskPaths().SetRoots({root_.string()});
    GlobalConfig().Clear();
    auto memory =
        std::make_unique<QIStrStream>(config.data(), static_cast<int32_t>(config.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
  }
  ~GeneratedMissions() {
    GlobalConfig().Clear();
    platform::DiskPaths().SetRoots({});
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  GeneratedMissions(const GeneratedMissions&) = delete;
  GeneratedMissions& operator=(const GeneratedMissions&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

void BM_EnumerateMPMissions(benchmark::State& state) {
  GeneratedMissions missions;
  for (auto _ : state) {
    MissionList list;
    EnumerateMPMissions(list);
    if (list.size() != kMissions) {
      state.SkipWithError("not every mission was listed");
      break;
    }
  }
}
BENCHMARK(BM_EnumerateMPMissions)->Unit(benchmark::kMillisecond);

void BM_ParseDescriptionsAlone(benchmark::State& state) {
  GeneratedMissions missions;
  for (auto _ : state) {
    for (int i = 0; i < kMissions; ++i) {
      ParamFile description;
      const std::string path = "mpmissions\\m" + std::to_string(i) + ".island\\description.ext";
      description.Parse(path.c_str());
      benchmark::DoNotOptimize(description.GetEntryCount());
    }
  }
}
BENCHMARK(BM_ParseDescriptionsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
