/*
 * Reads small worlds through InitWorld and checks the clutter types, view distances and rain drop
 * that the Landscape makes of them. A test that needs a model enters it into the global shape bank
 * first, since the world's classes refer to models by name, and the fixture takes it out again
 * afterwards. Reported lines are checked through the recorder of the base fixture. The tests at
 * the end need no world: they build types and instances by hand to check the level choice, the
 * fast inverse square root and the bending of clutter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "landscape/ground_clutter.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "tests/landscape/world_parameters_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace world_parameters_test {
namespace {

using vorn::test::Slot;

// An upright quad of the height, from the ground up.
std::string QuadModel(float height) {
  const std::string h = std::to_string(height);
  return R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[-0.2, 0, 0], [0.2, 0, 0], [0.2, )" + h +
         ", 0], [-0.2, " + h + R"(, 0]], "texture": "grass_ca.paa"}]}]})";
}

class ClutterTypesTest : public WorldParametersTest {
 protected:
  void TearDown() override {
    // The bank outlives the test, so a model left in it could be found by a later one. Removal
    // uses the name and flags the model was entered with, and the references are let go only after
    // that.
    for (const Ref<LODShape>& model : models_) GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    models_.clear();
    WorldParametersTest::TearDown();
  }
  // The model enters the bank under the name, as loaded with flags 0.
  LODShape* EnterModel(const char* name, const std::string& json) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, name, error);
    EXPECT_TRUE(model) << error;
    // Add receives nothing but the model, so the name and flags it is to be found under must be
    // set before.
    model->bankName = InternedString(name);
    model->bankFlags = 0;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
    return model.Get();
  }
  // A world whose "Clutter" holds the classes.
  Landscape& WithClutter(const std::string& classes, const std::string& rain = "") {
    Landscape& landscape = NewLandscape();
    // Any models named in the classes must be in the bank by now. An empty rain drop name, the
    // default, means that the world has no drop.
    landscape.InitWorld(&WorldWith(
        "Island", "class Rain { texture = \"r.paa\"; raindrop = \"" + rain + "\"; }; class Clutter { " + classes + " };"));
    return landscape;
  }
  std::vector<Ref<LODShape>> models_;
};

// An empty model name makes a type without a shape, which is enough for tests that look only at
// the other members.
std::string ClutterClass(const char* name, const char* model, const std::string& more = "") {
  return std::string("class ") + name + " { model = \"" + model +
         "\"; swLighting = 0; scaleMin = 0.5; scaleMax = 1.5; affectedByWind = 1; " + more + " };";
}

TEST_F(ClutterTypesTest, AtMost127TypesAreKept) {
  std::string classes;
  // The classes run from c0 to c127, one more than the table takes.
  for (int i = 0; i < 128; ++i) classes += ClutterClass(("c" + std::to_string(i)).c_str(), "");
  Landscape& landscape = WithClutter(classes);
  EXPECT_EQ(landscape._clutterTypes.size(), 127u);
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Too many clutter types present: max 127 allowed, 128 present"));
  // Types without a model stay, with the distances of a 1 cm model.
  EXPECT_FALSE(landscape._clutterTypes[5].shape);
  EXPECT_FLOAT_EQ(landscape._clutterTypes[5].nearDist, 20);
  EXPECT_FLOAT_EQ(landscape._clutterTypes[5].farDist, 50);
  // Indices follow the order of the classes, so the last type kept is c126 at 126, and the one cut
  // off cannot be found.
  EXPECT_EQ(landscape.FindClutterType(InternedString("c126")), 126);
  EXPECT_EQ(landscape.FindClutterType(InternedString("c127")), -1);
  EXPECT_TRUE(landscape.IsSmallClutter(0));
}

struct HeightCase {
  float height;
  float nearDist, farDist;
  // The world has a single type here, and its near distance follows that type. Its far distance
  // can be larger: the 0.1 m type ends at 50, yet the world's stays at 200.
  float worldNear, worldFar;
};

class ClutterHeights : public ClutterTypesTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ClutterHeights, GiveTheDistancesOfTheirTypeAndTheWorld) {
  const HeightCase& c = GetParam();
  EnterModel("grass.p3d", QuadModel(c.height));
  Landscape& landscape = WithClutter(ClutterClass("Grass", "grass.p3d"));
  ASSERT_EQ(landscape._clutterTypes.size(), 1u);
  const GroundClutterType& type = landscape._clutterTypes[0];
  ASSERT_TRUE(type.shape);
  ASSERT_TRUE(type.clutter);
  EXPECT_NEAR(type.nearDist, c.nearDist, 1e-3f);
  EXPECT_NEAR(type.farDist, c.farDist, 1e-3f);
  // The bend limits are scales at which the clutter stands 0.2 m and 0.6 m tall. A 0.6 m model
  // starts to bend at scale 0.333 and bends fully at 1; a 2 m model does so at 0.1 and 0.3.
  EXPECT_NEAR(type.bendStart, 0.2f / c.height, 1e-4f);
  EXPECT_NEAR(type.bendEnd, 0.6f / c.height, 1e-4f);
  EXPECT_NEAR(landscape._clutterNearDist, c.worldNear, 1e-3f);
  EXPECT_NEAR(landscape._clutterFarDist, c.worldFar, 1e-3f);
  EXPECT_NE(type.shape->special & 0x80000u, 0u);
  // Only the clutter flag is compared, as the shape may carry others.
  EXPECT_EQ(type.clutter->GetShapeFlags() & GroundClutter::kClutterFlag, GroundClutter::kClutterFlag);
  EXPECT_FLOAT_EQ(type.shape->thermal[0], 90000.0f);
  // Even the lowest case, 0.1 m, does not count as small.
  EXPECT_FALSE(landscape.IsSmallClutter(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClutterHeights,
                         ::testing::Values(HeightCase{0.6f, 60, 225, 60, 225}, HeightCase{2.0f, 100, 400, 100, 400},
                                           HeightCase{0.1f, 20, 50, 20, 200}));

struct OptionCase {
  const char* members;
  // Without a model the height is taken as 1 cm, so bending starts at 0.2 / 0.01 = 20 and is full
  // at 0.6 / 0.01 = 60. Clutter that the wind does not affect gets FLT_MAX for both, a scale no
  // instance reaches.
  float bendStart;
  bool hasSurfaceColor;
  Color surfaceColor;
  bool noSatColor;
};

class ClutterOptions : public ClutterTypesTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ClutterOptions, ReadTheirDefaultsAndForms) {
  const OptionCase& c = GetParam();
  // T inherits the members every type needs, so a case lists only what it changes. Base becomes a
  // type as well, which puts T at index 1.
  Landscape& landscape = WithClutter(std::string("class Base { model = \"\"; swLighting = 0; scaleMin = 1; "
                                                 "scaleMax = 1; affectedByWind = 1; }; class T : Base { ") +
                                     c.members + " };");
  ASSERT_EQ(landscape._clutterTypes.size(), 2u);
  const GroundClutterType& type = landscape._clutterTypes[1];
  EXPECT_FLOAT_EQ(type.bendStart, c.bendStart);
  EXPECT_FLOAT_EQ(type.bendEnd, c.bendStart == FLT_MAX ? FLT_MAX : 60.0f);
  // Three numbers give a colour with alpha 1 and four set alpha too. Two are not accepted: the
  // type then has no surface colour and keeps white.
  EXPECT_EQ(type.hasSurfaceColor, c.hasSurfaceColor);
  EXPECT_EQ(type.surfaceColor.r, c.surfaceColor.r);
  EXPECT_EQ(type.surfaceColor.a, c.surfaceColor.a);
  EXPECT_EQ(type.noSatColor, c.noSatColor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClutterOptions,
    ::testing::Values(OptionCase{"", 20, false, Color(1, 1, 1, 1), false},
                      OptionCase{"affectedByWind = 0;", FLT_MAX, false, Color(1, 1, 1, 1), false},
                      OptionCase{"surfaceColor[] = {0.5, 0.6, 0.7};", 20, true, Color(0.5f, 0.6f, 0.7f, 1), false},
                      OptionCase{"surfaceColor[] = {0.5, 0.6, 0.7, 0.25};", 20, true, Color(0.5f, 0.6f, 0.7f, 0.25f),
                                 false},
                      OptionCase{"surfaceColor[] = {0.5, 0.6};", 20, false, Color(1, 1, 1, 1), false},
                      OptionCase{"noSatColor = 1;", 20, false, Color(1, 1, 1, 1), true}));

TEST_F(ClutterTypesTest, ColorByGroundIsReportedAndIgnored) {
  Landscape& landscape = WithClutter(ClutterClass("Flowers", "", "colorByGround = 1;"));
  // The option costs the type nothing: it is still made, and the report names its class.
  EXPECT_EQ(landscape._clutterTypes.size(), 1u);
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "colorByGround no longer supported (used in Flowers)"));
}

TEST_F(ClutterTypesTest, TheRainDropIsPreparedAsClutter) {
  EnterModel("drop.p3d", QuadModel(0.05f));
  Landscape& landscape = WithClutter("", "drop.p3d");
  ASSERT_TRUE(landscape._rainClutterShape);
  // All bits of the mask must be set; others are left free.
  EXPECT_EQ(landscape._rainClutterShape->special & 0x80114u, 0x80114u);
  ASSERT_TRUE(landscape._rainClutter);
  EXPECT_EQ(landscape._rainClutter->GetShape(), landscape._rainClutterShape.Get());
  // The same landscape reads a second world, which shows that a drop left from the first is
  // cleared and not merely never made.
  landscape.InitWorld(&WorldWith("Dry", "class Rain { texture = \"r.paa\"; raindrop = \"\"; };"));
  EXPECT_FALSE(landscape._rainClutterShape);
  EXPECT_FALSE(landscape._rainClutter);
}

TEST_F(ClutterTypesTest, SurfacesResolveTheNamesTheTableHoldsAndAreResetAfterAWorld) {
  Landscape& landscape = WithClutter(ClutterClass("Grass", "") + ClutterClass("Stones", ""));
  SurfaceInfo surface;
  surface.clutter.resize(3);
  InternString(surface.clutter[0].name, "Stones");
  InternString(surface.clutter[1].name, "Moss");
  // A made-up index shows whether a failed lookup writes anything; with the default of -1 that
  // could not be seen.
  surface.clutter[1].index = 7;
  // The bank refers to this very object, as the reset below changes it in place. It must therefore
  // be removed before the local goes out of scope.
  TextureBankSurfaces().Add(surface);
  landscape.ResolveSurfaceClutter(surface);
  EXPECT_EQ(surface.clutter[0].index, 1);
  // A name the table lacks keeps its index; an empty one is left alone.
  EXPECT_EQ(surface.clutter[1].index, 7);
  EXPECT_EQ(surface.clutter[2].index, -1);
  // Indices point into the clutter table of one world, so a new world sets them back to -1, even
  // the 7 that was never resolved.
  landscape.InitWorld(&WorldWith("Other", ""));
  EXPECT_EQ(surface.clutter[0].index, -1);
  EXPECT_EQ(surface.clutter[1].index, -1);
  TextureBankSurfaces().Remove(surface);
}

TEST(ClutterLevels, FollowTheQualityAndTheLevelCount) {
  GroundClutterType type;
  // The pair is the first level and the number of levels from there on; a type without a shape has
  // none.
  EXPECT_EQ(type.LevelRange(0), std::make_pair(0, 0));
  type.shape = new LODShape;
  for (int i = 0; i < 3; ++i) type.shape->AddLevel(new Shape, static_cast<float>(i + 1));
  EXPECT_EQ(type.LevelRange(0), std::make_pair(0, 3));
  EXPECT_EQ(type.LevelRange(1), std::make_pair(1, 2));
  // A quality past the end is held at the last level, so one level always remains to be drawn
  // here.
  EXPECT_EQ(type.LevelRange(5), std::make_pair(2, 1));
}

TEST(ClutterInverseSqrt, IsCloseAfterOneNewtonStep) {
  // An exact result would make the product 1 for each x, so the tolerance is a relative error, the
  // same for 1 and for 100.
  for (const float x : {1.0f, 2.0f, 1.5f, 100.0f}) EXPECT_NEAR(FastInverseSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
}

// A type that bends from scale 0.2 fully at 0.6, and an upright instance of
// scale 1 bent by (0.5, 0.5) at time 0.
struct BendFixture {
  BendFixture() {
    type.bendStart = 0.2f;
    type.bendEnd = 0.6f;
    info.plain = IdentityOrientation();
    info.sheared = IdentityOrientation();
    // The plain orientation has 0 here, so a result of 0.25 can be told apart as the stored axes
    // passed through unbent.
    info.sheared.m[3] = 0.25f;  // marks the stored axes
    // Scale 1 lies above the bend end of 0.6, so the bend applies in full and only time can weaken
    // it.
    info.scale = 1;
    info.bend[0] = 0.5f;
    info.bend[1] = 0.5f;
    info.bendTime = 0;
    info.position = Vector3(10, 2, 30);
    info.colour = Color(0.2f, 0.4f, 0.6f, 0.5f);
  }
  static Matrix3 IdentityOrientation() {
    Matrix3 m;
    m.m[0] = m.m[4] = m.m[8] = 1;
    return m;
  }
  // The up axis's x after a conversion at the time.
  float UpX(float now) {
    // Each call overwrites the output, so checks on it afterwards see the latest conversion.
    ConvertToInstance(info, out, 0.25f, type, now);
    return out.axes.m[3];
  }
  GroundClutterType type;
  GroundClutterInfo info;
  ClutterDrawInstance out;
};

TEST(ClutterBend, FadesFrom30To90SecondsAfterTheBend) {
  BendFixture f;
  const float full = f.UpX(10);
  // The up axis (0.5, 1, 0.5) is brought back to unit length: the factor is 1 / sqrt(1.5) = 0.816,
  // which makes x about 0.408.
  const float f1 = 1.0f / std::sqrt(0.5f * 0.5f * 2 + 1);
  EXPECT_NEAR(full, 0.5f * f1, 2e-3f);
  // At 60 s the fade is half done, (90 - 60) / 60 = 0.5, so the bend is 0.25 and x about 0.236.
  // That is far enough from the stored 0.25 for the tolerance to tell them apart.
  const float half = f.UpX(60);
  const float f2 = 1.0f / std::sqrt(0.25f * 0.25f * 2 + 1);
  EXPECT_NEAR(half, 0.25f * f2, 2e-3f);
  // 100 s on: the stored axes.
  EXPECT_FLOAT_EQ(f.UpX(100), 0.25f);
  EXPECT_FLOAT_EQ(f.out.colour.a, 0.75f);
  EXPECT_FLOAT_EQ(f.out.colour.r, 0.2f);
  EXPECT_EQ(f.out.position, Vector3(10, 2, 30));
}

TEST(ClutterBend, ABendOfExactlyATenthOfAPercentKeepsTheStoredAxes) {
  BendFixture f;
  // Both components must exceed 0.001 for a bend. Here one sits exactly on the limit while the
  // other is 0.5, and then they are swapped.
  f.info.bend[0] = 0.001f;
  EXPECT_FLOAT_EQ(f.UpX(0), 0.25f);
  f.info.bend[0] = 0.5f;
  f.info.bend[1] = 0.001f;
  EXPECT_FLOAT_EQ(f.UpX(0), 0.25f);
  // Below the type's bend start the instance never bends.
  f.info.bend[1] = 0.5f;
  // This scale equals the bend start, so the limit itself still counts as unbent.
  f.info.scale = 0.2f;
  EXPECT_FLOAT_EQ(f.UpX(0), 0.25f);
}

}  // namespace
}  // namespace world_parameters_test
