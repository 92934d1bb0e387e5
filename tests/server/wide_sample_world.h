#pragma once
// A copied sample whose island lies in a sea twice as wide: the sample's
// world description with a land grid of 32 cells (1,600 m) at the same
// spacing and terrain resolution, and a flat islet added where the test
// asks. The world is built, packed and signed the way the sample build
// does it, and replaces the copied sample's world bank under the same
// name, so the missions, economy files and zones of the sample stay valid.
// The sample's terrain configuration (its airports among it) can be edited
// the same way.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tests/server/sample_bank_support.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/world_builder/world_description.h"

namespace wide_sample_world {

namespace fs = std::filesystem;
using server_process_test::PackSampleBank;

// The sample description with the wider grids and the islet (a plateau of
// the height and radius) added after its own height terms; empty when the
// description no longer reads as this expects.
inline std::string WideDescription(float isletX, float isletZ, float radius, float height) {
  std::string text = vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json");
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
  };
  const std::string islet = "{\"kind\": \"plateau\", \"center\": [" + std::to_string(isletX) + ", " +
                            std::to_string(isletZ) + "], \"radius\": " + std::to_string(radius) +
                            ", \"height\": " + std::to_string(height) + "},\n    ";
  if (!replace("\"landRange\": 16,", "\"landRange\": 32,") ||
      !replace("\"terrainRange\": 128,", "\"terrainRange\": 256,") ||
      !replace("{\"kind\": \"plateau\"", islet + "{\"kind\": \"plateau\"")) {
    return {};
  }
  return text;
}

// Builds the description into the copied sample's world bank
// (addons/sampleisland.pbo) and signs it with the sample's test key;
// the test fails naming the step that did not.
inline void ReplaceSampleWorld(const vorn::test::TempDir& dir, const std::string& description) {
  ASSERT_FALSE(description.empty()) << "the sample world description changed shape";
  const fs::path stage = dir.File("wide_world") / "sampleisland";
  fs::create_directories(stage);
  std::string error;
  {
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    world_builder::BuiltWorld built;
    built.roadwayModels = world_builder::ModelFolderRoadways("structures", VORN_SAMPLE_MODEL_FOLDER);
    bool written = world_builder::BuildWorld(description, "wide sample world", *landscape, built, error);
    if (written) {
      world_builder::LoadObjectModels(*landscape, "structures", VORN_SAMPLE_MODEL_FOLDER);
      world_builder::ComputeWorldEnvironment(*landscape, built);
      written = world_builder::WriteWorldFile(*landscape, built, (stage / "sampleisland.wrp").string(), error) &&
                world_builder::WriteAreaMapFile(built, stage.string(), error);
    }
    zrn::ForgetWorld(landscape.get());
    landscape.reset();
    GShapeBank().ClearCaches();
    ASSERT_TRUE(written) << error;
  }
  PackSampleBank(dir, stage, "sampleisland", fs::path("addons") / "sampleisland.pbo");
}

// The copied sample's terrain bank (addons/terrain.pbo) packed again from
// the sample's terrain sources with `from` replaced by `to` in its
// configuration, signed as above; the test fails when `from` is not there.
inline void EditSampleTerrainConfig(const vorn::test::TempDir& dir, const std::string& from, const std::string& to) {
  std::string text = vorn::test::ReadSourceFile("data/sample/source/terrain/config.cpp");
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << "the sample terrain configuration changed shape";
  text.replace(at, from.size(), to);
  const fs::path stage = dir.File("edited_terrain");
  fs::create_directories(stage);
  fs::copy(vorn::test::SourceTree() / "data" / "sample" / "source" / "terrain", stage,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(stage / "config.cpp", std::ios::trunc) << text;
  PackSampleBank(dir, stage, "terrain", fs::path("addons") / "terrain.pbo");
}

}  // namespace wide_sample_world
