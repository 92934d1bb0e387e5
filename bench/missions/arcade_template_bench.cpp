// Loading a generated "mission.sqm" of 10,000 placed units and 1,000
// markers into a mission template beside parsing the same file as a
// configuration alone: what the template's member rules, list reading and
// derived values add to the parse.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/arcade_template.h"

namespace {

// Both benchmarks hold a GeneratedFile, which writes the mission to a temporary file and fills the
// global configuration with the vehicle and marker classes the mission names. One loop loads that
// file into a template and checks the counts, the other only parses it. These two constants set
// the item counts written, the classes generated and the counts checked, so they agree.
constexpr int kUnits = 10000;
constexpr int kMarkers = 1000;

std::string GeneratedMission() {
  std::string text = "version = 11;\nclass Mission\n{\n\trandomSeed = 77;\n";
  text += "\tclass Intel\n\t{\n\t\tbriefingName = \"Generated\";\n\t\tyear = 2010;\n\t\tstartWind = 0.3;\n\t};\n";
  text += "\tclass Vehicles\n\t{\n\t\titems = " + std::to_string(kUnits) + ";\n";
  // Units stand in rows of 500, one apart, in 20 rows. Unit 1234 gets x = 100 + 234 = 334, z = 100
  // + 2 = 102 and azimut 154; it is a WEST Car and NONPLAY. Every tenth unit is a player, 1,000 in
  // all.
  for (int i = 0; i < kUnits; ++i) {
    const std::string x = std::to_string(100 + i % 500);
    const std::string z = std::to_string(100 + i / 500);
    text += "\t\tclass Item" + std::to_string(i) + "\n\t\t{\n\t\t\tposition[] = {" + x + ", 0, " + z +
            "};\n\t\t\tazimut = " + std::to_string(i % 360) + ";\n\t\t\tid = " + std::to_string(i) +
            ";\n\t\t\tside = \"" + (i % 2 == 0 ? "WEST" : "EAST") + "\";\n\t\t\tvehicle = \"" +
            (i % 3 == 0 ? "Truck" : "Car") + "\";\n\t\t\tplayer = \"" + (i % 10 == 0 ? "PLAY CDG" : "NONPLAY") +
            "\";\n\t\t\tlock = \"LOCKED\";\n\t\t\tfuel = 0.5;\n\t\t\ttext = \"unit" + std::to_string(i) +
            "\";\n\t\t};\n";
  }
  text += "\t};\n\tclass Markers\n\t{\n\t\titems = " + std::to_string(kMarkers) + ";\n";
  // Even markers write markerType and a, odd ones leave them out, so the load meets both present
  // and absent members.
  for (int i = 0; i < kMarkers; ++i) {
    text += "\t\tclass Item" + std::to_string(i) + "\n\t\t{\n\t\t\tposition[] = {" + std::to_string(i) +
            ", 0, 50};\n\t\t\tname = \"marker" + std::to_string(i) + "\";\n\t\t\ttext = \"Marker " +
            std::to_string(i) + "\";\n" + (i % 2 == 0 ? "\t\t\tmarkerType = \"RECTANGLE\";\n\t\t\ta = 20;\n" : "") +
            "\t\t\ttype = \"Flag\";\n\t\t};\n";
  }
  text += "\t};\n};\n";
  return text;
}

// Truck takes vehicleClass and icon from Car and replaces only mapSize, so looking them up for a
// truck goes through the base class.
constexpr const char* kConfig =
    "class CfgVehicles { class Car { vehicleClass = \"Car\"; mapSize = 6; icon = \"car\"; };\n"
    "  class Truck : Car { mapSize = 9; }; };\n"
    "class CfgMarkers { class Flag { icon = \"flag\"; size = 32; color[] = {0, 1, 0, 1}; }; };\n"
    "class CfgMarkerColors { class Default { color[] = {0, 0, 0, 1}; }; };\n"
    "class CfgMarkerBrushes { class Solid { texture = \"\"; drawBorder = 0; }; };\n";

class GeneratedFile {
 public:
  GeneratedFile()
      : path_((std::filesystem::temp_directory_path() /
               ("vorn_template_bench_" + std::to_string(getpid()) + ".sqm"))
                  .string()) {
    SetLogsSilenced(true);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a benchmark opens it.
    std::ofstream(path_, std::ios::binary) << GeneratedMission();
    // The configuration is shared by the whole process, so old entries are dropped before the new
    // ones are parsed.
    GlobalConfig().Clear();
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
  }
  ~GeneratedFile() {
    std::filesystem::remove(path_);
    GlobalConfig().Clear();
  }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

void BM_TemplateLoad(benchmark::State& state) {
  const GeneratedFile file;
  for (auto _ : state) {
    ArcadeTemplate mission(0.5f);
    // The counts are read only after a successful load. A template that took in fewer items would
    // finish sooner and spoil the comparison, so it stops the run.
    if (!mission.Load(file.Path(), "Mission") || mission.Units().Size() != kUnits ||
        mission.Markers().Size() != kMarkers) {
      state.SkipWithError("the generated mission did not load");
      return;
    }
    benchmark::DoNotOptimize(mission.Units().Data());
  }
}
BENCHMARK(BM_TemplateLoad)->Unit(benchmark::kMillisecond);

void BM_ParseAlone(benchmark::State& state) {
  const GeneratedFile file;
  for (auto _ : state) {
    // Made inside the loop, so its construction and destruction are timed, as the template's are.
    ParamFile parsed;
    if (parsed.Parse(file.Path()) != LSOK) {
      state.SkipWithError("the generated mission did not parse");
      return;
    }
    benchmark::DoNotOptimize(parsed.GetEntryCount());
  }
}
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond);

}  // namespace
