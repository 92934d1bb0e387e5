// Bringing the sample scripted mission up (selecting it, which reads its
// description and string table, loading its main part and starting it)
// beside parsing its "description.ext" and preprocessing and running its
// "mission.sqf" alone: what the mission layer adds to the files' own work.
// And the throttled keep-alive tick beside the monotonic clock read it is
// built on.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "banks/preprocessor/file_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "missions/global_alive_implementation.h"
#include "missions/mission_loading.h"
#include "missions/mission_location.h"
#include "platform/path_resolver.h"
#include "world/world.h"
#include "world/world_mission.h"

namespace {

constexpr const char* kDescription =
    "onLoadName = \"Sample outpost\";\n"
    "onLoadMission = \"Hold the outpost until dawn.\";\n"
    "author = \"Vorn\";\n"
    "respawn = 3;\n"
    "respawnDelay = 10;\n"
    "disabledAI = 1;\n"
    "aiKills = 0;\n"
    "disableChannels[] = {0, 2};\n"
    "class Header { gameType = \"Survive\"; minPlayers = 1; maxPlayers = 32; };\n"
    "titleParam1 = \"Time\"; valuesParam1[] = {0, 6, 12}; defValueParam1 = 6;\n"
    "class Params {\n"
    "  class Lives { title = \"Lives\"; values[] = {1, 3, 5}; default = 3; };\n"
    "  class Fog { title = \"Fog\"; values[] = {0, 1}; default = 0; };\n"
    "};\n";

constexpr const char* kScript =
    "#define START_HOUR 6\n"
    "missionStartHour = START_HOUR;\n"
    "outpostNames = [\"north\", \"south\", \"east\", \"west\"];\n"
    "outpostCount = count outpostNames;\n"
    "for \"_i\" from 1 to 16 do { missionStartHour = missionStartHour + 0; };\n";

// The sample mission in a folder of its own, the working folder while the
// benchmark runs (mission paths are relative to the data root).
class SampleMission {
 public:
  SampleMission()
      : previous_(std::filesystem::current_path()),
        root_(std::filesystem::temp_directory_path() /
              ("vorn_missions_bench_" + std::to_string(getpid()))) {
    const std::filesystem::path folder = root_ / "mpmissions" / "outpost.sample";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "description.ext") << kDescription;
    std::ofstream(folder / "mission.sqf") << kScript;
    std::ofstream(folder / "stringtable.csv")
        << "LANGUAGE,English\nSTR_OUTPOST,\"Outpost\"\n";
    std::filesystem::current_path(root_);
    // The server confines its paths to its data folders at start-up.
    platform::DiskPaths().SetRoots({root_.string()});
  }
  ~SampleMission() {
    platform::DiskPaths().SetRoots({});
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  SampleMission(const SampleMission&) = delete;
  SampleMission& operator=(const SampleMission&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

void BM_BringUpScriptedMission(benchmark::State& state) {
  SampleMission sample;
  World world(nullptr, false);
  for (auto _ : state) {
    SetCurrentMission(false, "", false);
    if (!SelectMission("sample", "outpost", kMultiplayerMissionsDirectory, false) ||
        !LoadMainMission()) {
      state.SkipWithError("the sample mission did not load");
      break;
    }
    AutoArray<VehicleInit> inits;
    CurrentMission().CreateVehicles(inits, 0);
  }
  UnloadMission();
}
BENCHMARK(BM_BringUpScriptedMission)->Unit(benchmark::kMicrosecond);

void BM_ParseDescriptionAndRunScriptAlone(benchmark::State& state) {
  SampleMission sample;
  World world(nullptr, false);
  for (auto _ : state) {
    ParamFile description;
    description.Parse("mpmissions\\outpost.sample\\description.ext");
    benchmark::DoNotOptimize(description.GetEntryCount());
    FilePreprocessor preprocessor(nullptr);
    QOStrStream out;
    if (!preprocessor.Process(out, "mpmissions\\outpost.sample\\mission.sqf")) {
      state.SkipWithError("the sample script did not preprocess");
      break;
    }
    const RString text = out.Text();
    GameState& game = GlobalGameState();
    GameVarSpace locals;
    const uint32_t handle = game.BeginContext(&locals);
    game.Execute(text.CStr(), nullptr, world.MissionNamespace());
    game.EndContext(handle);
  }
}
BENCHMARK(BM_ParseDescriptionAndRunScriptAlone)->Unit(benchmark::kMicrosecond);

// A tick every iteration: after the first, all but one in 20 ms return at
// the throttle.
void BM_ThrottledGlobalAlive(benchmark::State& state) {
  int runs = 0;
  GlobalAliveImplementation alive(
      [] { return static_cast<uint32_t>(static_cast<int64_t>(GetPerformanceTime(1000.0))); },
      [&runs] { ++runs; });
  for (auto _ : state) alive.Alive();
  benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_ThrottledGlobalAlive);

void BM_ClockGettimeMonotonic(benchmark::State& state) {
  for (auto _ : state) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_ClockGettimeMonotonic);

}  // namespace
