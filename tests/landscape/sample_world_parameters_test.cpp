// The sample data's own world classes applied to a Landscape in-process: the
// core configuration with the terrain addon merged in, as the server reads
// them, and the sample's clutter model built from its description.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "tests/landscape/world_parameters_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"

namespace sample_world_parameters_test {
namespace {

// Reads the sample data's configuration from the source tree, applies its island to a fresh
// Landscape and compares the result with the values expected of that data. SetUp fills the global
// configuration first, then builds the grass model and enters it in the global shape bank, so that
// InitWorld takes this very model for the clutter. The tests create a landscape and pass it the
// SampleIsland class. TearDown takes the model out of the bank again, because the bank outlives a
// single test.
class SampleWorldParametersTest : public world_parameters_test::WorldParametersTest {
 protected:
  void SetUp() override {
    WorldParametersTest::SetUp();
    const std::filesystem::path source = vorn::test::SourceTree() / "data/sample/source";
    // Cleared first, so that entries already in the global configuration cannot stand in for keys
    // the sample data lacks.
    GlobalConfig().Clear();
    ASSERT_EQ(GlobalConfig().Parse((source / "bin/config.cpp").string().c_str()), LSOK);
    ParamFile addon;
    ASSERT_EQ(addon.Parse((source / "terrain/config.cpp").string().c_str()), LSOK);
    // The addon goes on top of the parsed core configuration, so this has to come after both
    // parses.
    GlobalConfig().Update(addon);

    std::string error;
    grass_ = model_builder::BuildModel(vorn::test::ReadSourceFile("data/sample/models/grass.json"), kGrass, error);
    ASSERT_TRUE(grass_) << error;
    // The name and flags set here are the ones TearDown removes the model by, so they must be in
    // place before it is added and stay unchanged.
    grass_->bankName = InternedString(kGrass);
    grass_->bankFlags = 0;
    GShapeBank().Names().Add(grass_.Get());
  }
  void TearDown() override {
    // TearDown also runs when an assertion stops SetUp early, and then there may be no model to
    // remove. The bank entry goes before the reference is dropped.
    if (grass_) GShapeBank().Names().Remove(grass_->bankName, grass_->bankFlags, grass_.Get());
    grass_ = nullptr;
    WorldParametersTest::TearDown();
  }
  // Needs the configuration filled by SetUp, with the named class present under CfgWorlds.
  static const ParamEntry& World(const char* name) { return *GlobalConfig().GetEntry("CfgWorlds")->GetEntry(name); }

  static constexpr const char* kGrass = "structures\\grass.p3d";
  Ref<LODShape> grass_;
};

TEST_F(SampleWorldParametersTest, BothWorldClassesHaveEveryKey) {
  Landscape& landscape = NewLandscape();
  // The message is evaluated only when the check fails, so the first element is read only from a
  // list that has one. Checking before and after InitWorld shows which step lacked a key.
  EXPECT_TRUE(MissingKeys().empty()) << MissingKeys()[0];
  landscape.InitWorld(&World("SampleIsland"));
  EXPECT_TRUE(MissingKeys().empty()) << MissingKeys()[0];
  // The island's own values over the default world's.
  EXPECT_EQ(landscape._minTreesInForestSquare, 3);
  ASSERT_TRUE(landscape._envTexture);
  EXPECT_STREQ(landscape._envTexture->GetName().CStr(), "structures\\data\\env_co.paa");
  EXPECT_STREQ(landscape._waterSurface.soundEnviron.CStr(), "water");
}

TEST_F(SampleWorldParametersTest, TheIslandsThreeNamesAreRankedInTheirOrder) {
  Landscape& landscape = NewLandscape();
  EXPECT_TRUE(landscape._locations.empty());
  landscape.InitWorld(&World("SampleIsland"));
  ASSERT_EQ(landscape._locations.size(), 3u);
  EXPECT_EQ(landscape._locations[0].text, "Harbour");
  EXPECT_EQ(landscape._locations[2].text, "West Strip");
  // The priorities fall evenly with the position in the list: for three names 3/3, 2/3 and 1/3.
  EXPECT_FLOAT_EQ(landscape._locations[0].priority, 1.0f);
  EXPECT_FLOAT_EQ(landscape._locations[1].priority, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(landscape._locations[2].priority, 1.0f / 3.0f);
  EXPECT_EQ(landscape._isolationPasses, 1);
}

TEST_F(SampleWorldParametersTest, TheClutterDistancesFollowTheSampleGrass) {
  Landscape& landscape = NewLandscape();
  landscape.InitWorld(&World("SampleIsland"));
  ASSERT_EQ(landscape._clutterTypes.size(), 1u);
  const GroundClutterType& grass = landscape._clutterTypes[0];
  ASSERT_TRUE(grass.shape);
  EXPECT_EQ(grass.shape.Get(), grass_.Get());
  // The grass is 0.6 m high.
  EXPECT_NEAR(grass.nearDist, 60.0f, 1e-3f);
  EXPECT_NEAR(grass.farDist, 225.0f, 1e-3f);
  // With a single clutter type the landscape's overall distances are that type's own.
  EXPECT_NEAR(landscape._clutterNearDist, 60.0f, 1e-3f);
  EXPECT_NEAR(landscape._clutterFarDist, 225.0f, 1e-3f);
  EXPECT_TRUE(grass.hasSurfaceColor);
}

}  // namespace
}  // namespace sample_world_parameters_test
