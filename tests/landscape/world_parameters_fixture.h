#pragma once
// A configuration with a complete default world for the world parameter
// tests, the landscape it is applied to, and the report lines it gave.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace world_parameters_test {

// Every required key of a world class, with clouds, clutter and sky models
// left empty so that nothing is loaded unless a test names a model.
inline constexpr const char* kBaseConfig = R"(
class CfgLocationTypes {
  class Name { drawStyle = "name"; texture = ""; color[] = {1, 1, 1, 1}; size = 0; shadow = 0; font = "f"; textSize = 0; };
  class City : Name { importance = 3; };
};
class CfgSurfaces {
  class Water { files = "water_*"; rough = 0.25; dust = 0.5; soundEnviron = "water"; };
};
class CfgWorlds {
  class DefaultWorld {
    hazeDistCoef = 0.02; hazeFogCoef = 0.5;
    midDetailTexture = "Data\Mid.PAA"; seaTexture = "data\sea.paa";
    seaMaterial = "data\sea.qwmat"; shoreMaterial = ""; shoreFoamMaterial = ""; shoreWetMaterial = "";
    terrainMaterial = "data\Terrain.qwmat";
    clouds[] = {"", "", "", ""};
    clutterGrid = 1.25; clutterDist = 50; noDetailDist = 300; fullDetailDist = 20;
    satelliteNormalBlendStart = 100; satelliteNormalBlendEnd = 400;
    skyObject = ""; starsObject = ""; pointObject = ""; horizontObject = ""; haloObject = "";
    sunObject = ""; moonObject = ""; rainbowObject = "";
    class Rain { texture = "data\rain.paa"; raindrop = ""; };
    class Clutter {};
  };
)";
inline constexpr const char* kBaseConfigEnd = "};\n";

inline void ParseInto(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in), LSOK) << text;
}

class WorldParametersTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    Reparse();
  }
  void TearDown() override {
    LandscapeFixture::TearDown();
    GlobalConfig().Clear();
  }

  // A world class deriving from DefaultWorld with the members, added to the
  // configuration (which is parsed again: earlier entries are gone).
  const ParamEntry& WorldWith(const char* name, const std::string& members) {
    worlds_ += "class " + std::string(name) + " : DefaultWorld { " + members + " };\n";
    Reparse();
    return *GlobalConfig().GetEntry("CfgWorlds")->GetEntry(name);
  }
  void Reparse() {
    GlobalConfig().Clear();
    ParseInto(GlobalConfig(), std::string(kBaseConfig) + worlds_ + kBaseConfigEnd);
  }

  std::vector<std::string> MissingKeys() const {
    std::vector<std::string> missing;
    for (const std::string& line : recorder_.Texts(vorn::test::Slot::ErrorMessageLevel)) {
      if (line.find("No entry") != std::string::npos) missing.push_back(line);
    }
    return missing;
  }

  vorn::test::RecordingFrameFunctions recorder_;
  std::string worlds_;
};

}  // namespace world_parameters_test
