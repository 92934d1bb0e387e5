#include "navmesh/navmesh_build_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/name_hash_crc.h"
#include "src/system/engine_log.h"

namespace {

// The sink is a plain function without a context argument, so it reaches the stored lines through
// this function's static rather than through the fixture.
std::vector<std::string>& BuildSourceLines() {
  static std::vector<std::string> lines;
  return lines;
}

// The text is copied into a string, so the caller's buffer need not outlive the call.
void CaptureBuildSourceLine(uint32_t, uint32_t, const char* text) { BuildSourceLines().push_back(text); }

// A terrain of 100 cells of 4 m whose surface rises with z.
class SlopedTerrain final : public zrn::NavMeshTerrain {
 public:
  // 100 cells of 4 m make a side of 400 m, so the centre lies at x = z = 200.
  bool GridSize(int32_t& cells, float& cellSize) const override {
    cells = 100, cellSize = 4.0f;
    return true;
  }
  // The height depends on z alone: z = 200 gives 100 and z = 20 gives 10, so a seed's y shows
  // which z was used to look it up.
  float SurfaceHeight(float, float z) const override { return z * 0.5f; }
};

class NavMeshBuildSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lines are static and outlive a test, so they are cleared before the new sink can add to
    // them.
    BuildSourceLines().clear();
    previousSink_ = zrn::SetEngineLogSink(&CaptureBuildSourceLine);
  }
  void TearDown() override { zrn::SetEngineLogSink(previousSink_); }

  // Reads the "Navmesh" class of the text into the source.
  bool Read(zrn::NavMeshBuildSource& source, const std::string& text, const zrn::NavMeshTerrain* terrain) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // The fixture keeps the parsed file until the next Read or its own end, so it outlasts the
    // entry taken from it below.
    file_ = std::make_unique<ParamFile>();
    // An ASSERT macro returns from a void function only, so this helper, which returns a bool,
    // uses EXPECT and carries on.
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    const ParamEntryPtr navmesh = file_->FindEntry("Navmesh");
    return source.ReadGenParams(*navmesh, terrain);
  }

 private:
  zrn::EngineLogSink previousSink_ = nullptr;
  std::unique_ptr<ParamFile> file_;
};

// ReadGenParams returns false when the class has no GenParams, and the values below are the ones a
// source holds without any config. No terrain is needed.
TEST_F(NavMeshBuildSourceTest, MissingGenParamsChangesNothing) {
  zrn::NavMeshBuildSource source;
  EXPECT_FALSE(Read(source, "class Navmesh {};", nullptr));
  EXPECT_FLOAT_EQ(source.MaxStepHeight(), 0.4f);
  EXPECT_FLOAT_EQ(source.TileWidth(), 50.0f);
  EXPECT_FALSE(source.FilterIsolatedIslands());
  EXPECT_EQ(source.CategoryArea(0), 1u);
  EXPECT_EQ(source.CategoryArea(11), 17u);
}

// The step height has two fallbacks: 0.4 when there is no Agent class, and 1.0 when the class is
// there without the key.
TEST_F(NavMeshBuildSourceTest, AgentKeysAndTheSeed) {
  SlopedTerrain terrain;
  struct Case {
    const char* genParams;
    Vector3 seed;
    float maxStepHeight;
  };
  // In the five-element case x = 10 and z = 20 are taken, the 7 gives way to the surface height 20
  // * 0.5 = 10, and the last two elements have no effect.
  const std::vector<Case> cases = {
      // Without a seed: the landscape's centre on its surface.
      {"class GenParams {};", Vector3(200, 100, 200), 0.4f},
      // Two elements: x and y, then y from the surface at the old z (0).
      {"class GenParams { seedPosition[] = {10, 7}; class Agent {}; };", Vector3(10, 0, 0), 1.0f},
      {"class GenParams { seedPosition[] = {10, 7, 20, 99, 98}; class Agent { maxStepHeight = 0.6; }; };",
       Vector3(10, 10, 20), 0.6f},
  };
  for (const Case& c : cases) {
    zrn::NavMeshBuildSource source;
    ASSERT_TRUE(Read(source, std::string("class Navmesh { ") + c.genParams + " };", &terrain)) << c.genParams;
    EXPECT_FLOAT_EQ(source.SeedPosition().x, c.seed.x) << c.genParams;
    EXPECT_FLOAT_EQ(source.SeedPosition().y, c.seed.y) << c.genParams;
    EXPECT_FLOAT_EQ(source.SeedPosition().z, c.seed.z) << c.genParams;
    EXPECT_FLOAT_EQ(source.MaxStepHeight(), c.maxStepHeight) << c.genParams;
    EXPECT_TRUE(source.FilterIsolatedIslands());
  }
}

// Radii are half of a diameter: the ladder's own 1.2 gives 0.6, while Jump has none and takes half
// of the agent's 0.8.
TEST_F(NavMeshBuildSourceTest, LinkTypesTakeTheAgentsDefaults) {
  zrn::NavMeshBuildSource source;
  ASSERT_TRUE(Read(source,
                   "class Navmesh { class GenParams { class Agent { diameter = 0.8; };"
                   " class Links { class Ladder { areaType = \"ladder\"; flags[] = {\"walk\", \"ladder\"};"
                   " typeId = 4; agentDiameter = 1.2; }; class Jump {}; }; }; };",
                   nullptr));
  ASSERT_EQ(source.LinkTypes().size(), 2u);
  // The link types keep the order of their classes in the text, so the ladder is at 0 and Jump at
  // 1.
  const zrn::NavMeshLinkType& ladder = source.LinkTypes()[0];
  EXPECT_EQ(ladder.nameHash, CalcNameHash("Ladder"));
  EXPECT_EQ(ladder.areaType, 14);
  EXPECT_EQ(ladder.flags, 1 | 64);
  EXPECT_EQ(ladder.typeId, 4);
  EXPECT_FLOAT_EQ(ladder.agentRadius, 0.6f);
  const zrn::NavMeshLinkType& jump = source.LinkTypes()[1];
  EXPECT_EQ(jump.index, 1);
  EXPECT_FLOAT_EQ(jump.agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(jump.agentHeight, 1.5f);
  EXPECT_FLOAT_EQ(jump.jumpLength, 1.5f);
  EXPECT_EQ(jump.typeId, -1);
  EXPECT_EQ(jump.areaType, 0);
  bool reported = false;
  // Jump names no area type, so it ends with area 0 and a log line. The other lines are not
  // checked.
  for (const std::string& line : BuildSourceLines()) reported |= line.find("Navmesh area type name ''") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(NavMeshBuildSourceTest, TileParametersRoundCellsUp) {
  zrn::NavMeshBuildSource source;
  ASSERT_TRUE(Read(source, "class Navmesh { class GenParams { cellSize2 = 0.3; tileWidth = -4; }; };", nullptr));
  // A tile width that is not above 0 keeps 50, with a line.
  EXPECT_FLOAT_EQ(source.TileWidth(), 50.0f);
  EXPECT_FALSE(BuildSourceLines().empty());
  zrn::NavmeshGenParams params;
  // 1000 m in tiles of 50 m makes 20 tiles. At level 1, 50 / 0.3 = 166.67 is rounded up to 167
  // cells, so that a whole number of cells fills the tile.
  source.PrepareTileParamsSquare(params, 1000.0f, 1.0f);
  EXPECT_EQ(params.tilesX, 20);
  EXPECT_FLOAT_EQ(params.worldWidthZ, 1000.0f);
  EXPECT_EQ(params.cellLevels[0].cellsX, 200);
  EXPECT_EQ(params.cellLevels[1].cellsZ, 167);
  // The cell in use is therefore 50 / 167, about 0.2994 m, slightly smaller than the configured
  // 0.3.
  EXPECT_FLOAT_EQ(params.cellLevels[1].tileWidthX / static_cast<float>(params.cellLevels[1].cellsX), 50.0f / 167.0f);
}

}  // namespace
