// The view parameters of a seat or optic: their limits, the initial view,
// the clamp of a requested view and the vision-mode cycle.

#include "entities/view_pars.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

// Radians in one degree. The configs give angles in degrees while ViewPars hands them out in
// radians, so an initAngleX of 10 is expected as about 0.1745.
constexpr float kDegrees = 0.017453292f;

// Lets an array be written inside a call; List({}) gives an empty one.
AutoArray<int32_t> List(std::initializer_list<int32_t> values) {
  AutoArray<int32_t> list;
  for (const int32_t value : values) list.Add(value);
  return list;
}

class ViewParsTest : public BankTest {
 protected:
  // Looks the class up in the config set by the latest UseConfig, so that call has to come first.
  ViewPars Load(const char* className) {
    ViewPars view;
    view.Load(config_.FindEntry(className));
    return view;
  }
};

// A macro and not a constant, because the compiler joins adjacent string literals only: each
// config closes its raw string, takes this text in and opens the raw string again.
#define VIEW_BASE "initAngleY = 0; minAngleY = -160; maxAngleY = 160; initAngleX = 0; minAngleX = -30; maxAngleX = 40;"

TEST_F(ViewParsTest, FieldOfViewAndMoveLimits) {
  UseConfig(R"(
class Narrow { )" VIEW_BASE R"( initFov = 0.3; minFov = 0.5; maxFov = 0.2; }
class Zero { )" VIEW_BASE R"( initFov = 0; minFov = 0; maxFov = 0; }
class Ext { )" VIEW_BASE R"( initFov = 0.7; minFov = 0.2; maxFov = 1.1; initFovExt = -1; minFovExt = 0.1; maxFovExt = 0.5; }
class Moves { )" VIEW_BASE R"( initFov = 1; minFov = 1; maxFov = 1; minMoveX = 0.2; maxMoveX = 0.3; minMoveY = -0.4; maxMoveZ = -0.1; }
)");
  const ViewPars narrow = Load("Narrow");
  // The initial value wins over limits that exclude it: the minimum 0.5 drops to 0.3 and the
  // maximum 0.2 rises to 0.3.
  EXPECT_FLOAT_EQ(narrow.minFov, 0.3f);
  EXPECT_FLOAT_EQ(narrow.maxFov, 0.3f);
  const ViewPars zero = Load("Zero");
  EXPECT_FLOAT_EQ(zero.initFov, 0.0f);
  // The limits have a floor of 0.0001 but the initial value has none, so here it stays below its
  // own minimum.
  EXPECT_FLOAT_EQ(zero.minFov, 0.0001f);
  EXPECT_FLOAT_EQ(zero.maxFov, 0.0001f);
  const ViewPars ext = Load("Ext");
  EXPECT_FLOAT_EQ(ext.initFovExt, 0.7f) << "a negative external value takes the plain one";
  EXPECT_FLOAT_EQ(ext.minFovExt, 0.1f);
  // The external maximum 0.5 is raised to 0.7, the initial value that was itself taken from
  // initFov.
  EXPECT_FLOAT_EQ(ext.maxFovExt, 0.7f);
  const ViewPars moves = Load("Moves");
  // A move range has to contain zero: the minimum 0.2 comes down to 0 and, below, the maximum -0.1
  // goes up to 0. An entry left out, such as maxMoveY, counts as 0.
  EXPECT_FLOAT_EQ(moves.minMoveX, 0.0f);
  EXPECT_FLOAT_EQ(moves.maxMoveX, 0.3f);
  EXPECT_FLOAT_EQ(moves.minMoveY, -0.4f);
  EXPECT_FLOAT_EQ(moves.maxMoveY, 0.0f);
  EXPECT_FLOAT_EQ(moves.maxMoveZ, 0.0f);
  // Asked after four loads, three of them without external entries, so those and the move entries
  // are optional. It must precede the Clear.
  EXPECT_FALSE(Logged("No entry"));
  recorder_.Clear();
  UseConfig("class Empty {};");
  const ViewPars empty = Load("Empty");
  EXPECT_TRUE(Logged("initAngleY"));
  EXPECT_FLOAT_EQ(empty.maxFov, 0.0001f);
}

TEST_F(ViewParsTest, InitialViewAndClamp) {
  UseConfig(R"(
class Seat { initAngleY = 0; minAngleY = -160; maxAngleY = 160; initAngleX = 10; minAngleX = -30; maxAngleX = 40;
  initFov = 0.7; minFov = 0.3; maxFov = 1.0; initFovExt = 0.9; minFovExt = 0.5; maxFovExt = 1.2; };
class Turret { initAngleY = 0; minAngleY = -170; maxAngleY = 170; initAngleX = 0; minAngleX = -30; maxAngleX = 40;
  initFov = 0.7; minFov = 0.3; maxFov = 1.0; };
)");
  const ViewPars seat = Load("Seat");
  float yaw = 0.0f, pitch = 0.0f, fov = 0.0f;
  seat.GetInitial(0, yaw, pitch, fov);
  EXPECT_FLOAT_EQ(pitch, 10.0f * kDegrees);
  EXPECT_FLOAT_EQ(fov, 0.7f);
  // Mode 2 starts from the external value times the factor, 0.9 * 2 = 1.8. That is above maxFovExt
  // of 1.2, so the initial view is not clamped.
  seat.GetInitial(2, yaw, pitch, fov, 2.0f);
  EXPECT_FLOAT_EQ(fov, 1.8f);
  seat.GetInitial(1, yaw, pitch, fov, 2.0f);
  EXPECT_FLOAT_EQ(fov, 0.7f) << "other modes take no factor";

  // Yaw and pitch are in degrees and converted in the loop; the field of view is compared as it
  // stands.
  struct Case {
    const char* what;
    const char* className;
    int32_t mode;
    float yaw, pitch, fov;
    float wantYaw, wantPitch, wantFov;
  };
  const Case cases[] = {
      {"yaw beyond a 320 degree range", "Seat", 0, 175, 0, 0.5f, 160, 0, 0.5f},
      {"yaw beyond the other side", "Seat", 0, -175, 0, 0.5f, -160, 0, 0.5f},
      {"yaw free over 340 degrees", "Turret", 0, 175, 0, 0.5f, 175, 0, 0.5f},
      {"pitch and fov clamped", "Seat", 0, 0, 80, 2.0f, 0, 40, 1.0f},
      {"external fov limits", "Seat", 2, 0, -80, 0.1f, 0, -30, 0.5f},
  };
  for (const Case& c : cases) {
    const ViewPars view = Load(c.className);
    // Clamp writes its results into its arguments, so it gets copies of the constant case.
    float y = c.yaw * kDegrees, p = c.pitch * kDegrees, f = c.fov;
    view.Clamp(c.mode, y, p, f);
    EXPECT_NEAR(y, c.wantYaw * kDegrees, 1e-5f) << c.what;
    EXPECT_NEAR(p, c.wantPitch * kDegrees, 1e-5f) << c.what;
    EXPECT_FLOAT_EQ(f, c.wantFov) << c.what;
  }
}

TEST_F(ViewParsTest, VisionModesAndThermalPalettes) {
  UseConfig(R"(
class NoPalettes { )" VIEW_BASE R"( initFov = 1; minFov = 1; maxFov = 1; visionMode[] = {"Normal", "Ti"}; opticsDisplayName = "Scope"; };
class Palettes { )" VIEW_BASE R"( initFov = 1; minFov = 1; maxFov = 1; visionMode[] = {"normal", "TI", "Bogus"}; thermalMode[] = {0, 1}; };
)");
  const ViewPars none = Load("NoPalettes");
  EXPECT_TRUE(Logged("Warning: Thermal vision mode defined, but thermal modes not. Optics: Scope"));
  EXPECT_EQ(none.thermalModes.Size(), 0);
  // Thermal is the last of the two modes, so the cycle wraps to normal; with no palettes the -1
  // has to come back untouched.
  int32_t vision = kVisionThermal, thermal = -1;
  none.CycleVisionMode(vision, thermal);
  EXPECT_EQ(vision, kVisionNormal);
  EXPECT_EQ(thermal, -1);

  const ViewPars palettes = Load("Palettes");
  ASSERT_EQ(palettes.visionModes.Size(), 3);
  EXPECT_EQ(palettes.visionModes[2], kVisionNormal) << "an unknown name is the normal mode";
  palettes.GetInitialVisionModes(vision, thermal);
  EXPECT_EQ(vision, kVisionNormal);
  EXPECT_EQ(thermal, 0);

  struct Step {
    const char* what;
    std::vector<int32_t> visionModes, thermalModes;
    int32_t vision, thermal;
    int32_t wantVision, wantThermal;
  };
  // In these rows 0 is normal and 2 is thermal. Palettes are used up before the mode moves on:
  // from (2, 0) to (2, 1), then to (0, 0).
  const Step steps[] = {
      {"thermal palette advances", {0, 2}, {0, 1}, 2, 0, 2, 1},
      {"last palette wraps into the next mode", {0, 2}, {0, 1}, 2, 1, 0, 0},
      {"a mode not in the list takes the second", {0, 2}, {}, 1, -1, 2, -1},
      {"normal to thermal", {0, 2}, {0, 1}, 0, 0, 2, 0},
      {"no modes change nothing", {}, {0}, 2, 0, 2, 0},
  };
  for (const Step& s : steps) {
    AutoArray<int32_t> modes, thermals;
    for (const int32_t m : s.visionModes) modes.Add(m);
    for (const int32_t t : s.thermalModes) thermals.Add(t);
    int32_t v = s.vision, t = s.thermal;
    CycleVisionMode(modes, thermals, v, t);
    EXPECT_EQ(v, s.wantVision) << s.what;
    EXPECT_EQ(t, s.wantThermal) << s.what;
  }
  EXPECT_TRUE(VisionModeListContains(List({0, 2}), 2));
  EXPECT_FALSE(VisionModeListContains(List({}), 0));
}

}  // namespace
