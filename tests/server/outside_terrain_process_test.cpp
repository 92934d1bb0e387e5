// The terrain beyond the map's border in the running server, read by a
// mission's script through getTerrainHeightASL: with the island's
// "OutsideTerrain" >> "enableTerrainSynth" the heights out there are the
// synthesis built from the island's own heights (one cell out the edge's
// blend, 64 cells or more out the synthetic height itself); without it
// every height out there is the nearest edge point's.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "landscape/terrain_synthesizer.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tests/server/server_process_support.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_signer/bank_signer.h"
#include "tools/bank_writer/bank_writer.h"
#include "tools/world_builder/world_description.h"
#include "weather/outside_terrain.h"

namespace {

using namespace server_process_test;

// The sample island's terrain points lie 6.25 m apart.
constexpr float kCell = 6.25f;

// Terrain grid points the mission asks for: one inside, one cell beyond the
// west edge, 64 cells beyond it, and one far out west near the south edge.
struct GridPoint {
  int x;
  int z;
};
constexpr GridPoint kInside{10, 64};
constexpr GridPoint kEdge{0, 64};
constexpr GridPoint kOneOut{-1, 64};
constexpr GridPoint kFarOut{-64, 64};
constexpr GridPoint kFarEdge{0, 10};
constexpr GridPoint kFarSouthWest{-200, 10};
constexpr GridPoint kAsked[] = {kInside, kEdge, kOneOut, kFarOut, kFarEdge, kFarSouthWest};

std::string Key(const GridPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.z); }

// A mission on the sample island that logs the heights at the points and
// ends, played by the copied configuration.
void PlayTheHeightsMission(const TempDir& dir) {
  std::string config = TempDir::Read(dir.File("server.cfg"));
  config = config.substr(0, config.find("class Missions"));
  config +=
      "class Missions\n{\n"
      "\tclass Heights\n\t{\n\t\ttemplate = \"heights.SampleIsland\";\n\t\tdifficulty = \"Regular\";\n\t};\n"
      "};\n";
  std::ofstream(dir.File("server.cfg"), std::ios::trunc) << config;
  const fs::path mission = dir.File("mpmissions") / "heights.SampleIsland";
  fs::create_directories(mission);
  std::ofstream(mission / "mission.sqf") << "// Nothing but the start scripts.\n";
  std::ofstream init(mission / "init.sqf");
  for (const GridPoint& p : kAsked) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "diag_log format [\"Terrain at %d,%d: %%1\", (getTerrainHeightASL [%.4f, %.4f]) * 1000];\n", p.x,
                  p.z, static_cast<double>(p.x) * kCell, static_cast<double>(p.z) * kCell);
    init << line;
  }
  init << "diag_log \"Terrain heights logged\";\nendMission \"END1\";\n";
}

// The copied sample's main configuration bank with the island's outside
// terrain switched on, packed and signed as the sample build does it.
void SwitchOnTheOutsideTerrain(const TempDir& dir) {
  std::string config = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
  const std::string island = "class SampleIsland : DefaultWorld\n\t{\n";
  const size_t at = config.find(island);
  ASSERT_NE(at, std::string::npos) << "the sample island's class changed shape";
  config.insert(at + island.size(),
                "\t\tclass OutsideTerrain\n\t\t{\n\t\t\tenableTerrainSynth = 1;\n"
                "\t\t\tsatellite = \"structures\\data\\env_co.png\";\n"
                "\t\t\tclass Layers { class Layer0 { nopx = \"structures\\data\\env_co.png\";"
                " texture = \"structures\\data\\env_co.png\"; }; };\n\t\t};\n");
  const fs::path stage = dir.File("synth_bin");
  fs::create_directories(stage);
  std::ofstream(stage / "config.cpp") << config;
  std::string error;
  bank_writer::Bank bank;
  bank.headerExtension = true;
  bank.properties = {{"prefix", "bin"}, {"product", "vorn"}};
  bank.trailer = true;
  const fs::path bankPath = dir.File("dta") / "bin.pbo";
  ASSERT_TRUE(bank_writer::EntriesFromFolder(stage.string(), true, bank.entries, &error)) << error;
  ASSERT_TRUE(bank_writer::WriteBank(bankPath.string(), bank, &error)) << error;
  const auto key = bank_signer::SigningKey::FromFile(VORN_SAMPLE_TEST_KEY, &error);
  ASSERT_NE(key, nullptr) << error;
  ASSERT_TRUE(bank_signer::SignBank(bankPath.string(), *key, "vorn", &error)) << error;
}

// The heights the server should answer, from the island built here from
// the sample's own description: the grid's, and with the synthesis on, the
// same outside terrain the server builds from it.
struct ExpectedHeights {
  std::map<std::string, float> plain;
  std::map<std::string, float> synthetic;
  // The synthesis' own height at the far point.
  float farSynthetic = 0;
};

void ComputeExpectedHeights(ExpectedHeights& expected) {
  const std::string description = vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json");
  ASSERT_FALSE(description.empty());
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  world_builder::BuiltWorld built;
  built.roadwayModels = world_builder::ModelFolderRoadways("structures", VORN_SAMPLE_MODEL_FOLDER);
  std::string error;
  ASSERT_TRUE(world_builder::BuildWorld(description, "sample world", *landscape, built, error)) << error;
  world_builder::LoadObjectModels(*landscape, "structures", VORN_SAMPLE_MODEL_FOLDER);
  world_builder::ComputeWorldEnvironment(*landscape, built);
  Scenery& scenery = landscape->GetScenery();
  ASSERT_EQ(scenery._terrainGrid, kCell);
  for (const GridPoint& p : kAsked) expected.plain[Key(p)] = landscape->GetGridSample(p.x, p.z);

  OutsideTerrainSynthesizer synthesizer;
  TerrainSynthesizer* const previous = InstallTerrainSynthesizer(&synthesizer);
  scenery._enableTerrainSynth = true;
  scenery.RebuildOutsideData();
  for (const GridPoint& p : kAsked) expected.synthetic[Key(p)] = landscape->GetGridSample(p.x, p.z);
  InstallTerrainSynthesizer(previous);

  OutsideTerrain reference;
  ASSERT_TRUE(reference.Init(scenery._heights.Data(), scenery._heights.Width(), scenery._heights.Height(),
                             scenery._heights.Width(), scenery._terrainGrid));
  expected.farSynthetic = reference.SyntheticHeight(kFarOut.x, kFarOut.z);
  zrn::ForgetWorld(landscape.get());
  landscape.reset();
  GShapeBank().ClearCaches();
}

// The heights the server's mission logged, in millimetres, by point.
std::map<std::string, float> LoggedHeights(const TempDir& dir) {
  ServerProcess server(dir.Path(), SampleArguments());
  EXPECT_TRUE(server.Started());
  EXPECT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  EXPECT_TRUE(WaitForFileText(
      report, [](const std::string& text) { return text.find("Terrain heights logged") != std::string::npos; },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  std::map<std::string, float> heights;
  for (const GridPoint& p : kAsked) {
    const std::string label = "Terrain at " + Key(p) + ": ";
    const size_t at = text.find(label);
    if (at == std::string::npos) continue;
    heights[Key(p)] = std::stof(text.substr(at + label.size())) / 1000.0f;
  }
  EXPECT_EQ(heights.size(), std::size(kAsked)) << text;
  return heights;
}

// The script prints a number to a few significant digits.
constexpr float kPrinted = 0.01f;

TEST(OutsideTerrainProcess, BeyondTheBorderTheServerAnswersTheSynthesisOnlyWhenTheIslandSwitchesItOn) {
  ExpectedHeights expected;
  ASSERT_NO_FATAL_FAILURE(ComputeExpectedHeights(expected));
  // The island's noise reaches its border, so the synthesis there is no
  // copy of the edge.
  ASSERT_GT(std::fabs(expected.synthetic[Key(kFarOut)] - expected.plain[Key(kEdge)]), 10 * kPrinted);
  EXPECT_EQ(expected.synthetic[Key(kFarOut)], expected.farSynthetic);

  TempDir plainDir;
  CopySample(plainDir);
  PlayTheHeightsMission(plainDir);
  std::map<std::string, float> plain = LoggedHeights(plainDir);
  ASSERT_EQ(plain.size(), std::size(kAsked));
  // Without the switch the nearest edge point's height holds out there.
  EXPECT_NEAR(plain[Key(kInside)], expected.plain[Key(kInside)], kPrinted);
  EXPECT_NEAR(plain[Key(kEdge)], expected.plain[Key(kEdge)], kPrinted);
  for (const GridPoint& out : {kOneOut, kFarOut}) EXPECT_EQ(plain[Key(out)], plain[Key(kEdge)]) << Key(out);
  EXPECT_EQ(plain[Key(kFarSouthWest)], plain[Key(kFarEdge)]);

  TempDir synthDir;
  CopySample(synthDir);
  PlayTheHeightsMission(synthDir);
  ASSERT_NO_FATAL_FAILURE(SwitchOnTheOutsideTerrain(synthDir));
  std::map<std::string, float> synthetic = LoggedHeights(synthDir);
  ASSERT_EQ(synthetic.size(), std::size(kAsked));
  // Inside and on the border the island's own heights; one cell out the
  // blend of the edge into the synthesis; 64 cells and more out the
  // synthesis alone.
  for (const GridPoint& p : kAsked) {
    EXPECT_NEAR(synthetic[Key(p)], expected.synthetic[Key(p)], kPrinted) << Key(p);
  }
  EXPECT_NEAR(synthetic[Key(kInside)], plain[Key(kInside)], kPrinted);
  EXPECT_NEAR(synthetic[Key(kEdge)], plain[Key(kEdge)], kPrinted);
  EXPECT_GT(std::fabs(synthetic[Key(kFarOut)] - plain[Key(kFarOut)]), 10 * kPrinted);
}

}  // namespace
