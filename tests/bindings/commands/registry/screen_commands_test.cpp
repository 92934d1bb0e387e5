// What a player's screen would show, over a small World with the server's
// drawing engine: the safe zone and resolution, view, object and shadow
// distances, rendering coefficients, the HUD gauges, the interface
// switches and the loading screen's and picture-in-picture checks.

#include "bindings/commands/handlers/screen_commands.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "engine/null_engine/engine_dummy.h"
#include "landscape/landscape.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "world/game_globals.h"
#include "world/world_scene.h"

namespace vorn::test {
namespace screen_commands_test {
namespace {

// Tests run script text against a small world and then check the answer, the error code or the
// value stored in the world, the landscape or the global visibility settings. The fixture puts its
// own EngineDummy in place as the drawing engine for the length of a test. Visibility settings are
// process-wide, so they are copied when the fixture is built and written back in TearDown, which
// keeps one test's distances out of the next.
class ScreenCommandsTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    previousEngine_ = InstallDrawingEngine(&engine_);
  }
  // The engine is a member of this fixture, so the global pointer must let go of it before the
  // fixture is destroyed. The base is torn down last, the reverse of SetUp.
  void TearDown() override {
    InstallDrawingEngine(previousEngine_);
    TheGameGlobals().visibility = savedVisibility_;
    WorldQueriesTest::TearDown();
  }
  VisibilitySettings& Visibility() { return TheGameGlobals().visibility; }

  EngineDummy engine_;
  Engine* previousEngine_ = nullptr;
  // Copied during construction, before SetUp or a test body can change the settings.
  VisibilitySettings savedVisibility_ = TheGameGlobals().visibility;
};

TEST_F(ScreenCommandsTest, TheServersEngineGivesA160By120ScreenThatIsAllInterfaceAndNoPictureInPicture) {
  struct Case {
    const char* script;
    const char* answer;
  };
  // The fifth number of getResolution is the width over the height: 160 / 120 = 1.33333.
  const Case cases[] = {
      {"getResolution", "[160,120,160,120,1.33333,0.85]"},
      {"isPipEnabled", "false"},
      {"SafeZoneX", "0"},
      {"SafeZoneXAbs", "0"},
      {"SafeZoneY", "0"},
      {"SafeZoneW", "1"},
      {"SafeZoneWAbs", "1"},
      {"SafeZoneH", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;

  // Without a drawing engine there is no screen to measure.
  InstallDrawingEngine(nullptr);
  // The resolution falls back to zeros but the safe zone to -1, so the two cases need separate
  // checks. TearDown installs the previous engine, so the null pointer set here does not outlast
  // the test.
  EXPECT_EQ(Text("getResolution"), "[0,0,0,0,0,0]");
  EXPECT_EQ(Text("SafeZoneX"), "-1");
  EXPECT_EQ(Text("SafeZoneH"), "-1");
  EXPECT_EQ(Text("isPipEnabled"), "false");
  // No local client here: no brain's free look either.
  EXPECT_EQ(Text("freeLook"), "false");
}

TEST_F(ScreenCommandsTest, TheShadowDistanceIsHeldTo1To2000AndReadBackAsAtLeast100) {
  struct Case {
    const char* script;
    float stored;
    const char* answer;
  };
  // The stored value and the one read back have different lower limits: 50 is stored as 50 yet
  // reads as 100, while 0 and -7 are stored as 1. The floor of 1 also keeps the stored inverse
  // finite; for 5000 it is 1 / 2000 = 0.0005.
  const Case cases[] = {
      {"setShadowDistance 5000", 2000.0f, "2000"},
      {"setShadowDistance 0", 1.0f, "100"},
      {"setShadowDistance 50", 50.0f, "100"},
      {"setShadowDistance -7", 1.0f, "100"},
      {"setShadowDistance 300", 300.0f, "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_FLOAT_EQ(Visibility().shadowDistance, c.stored);
    EXPECT_FLOAT_EQ(Visibility().inverseShadowDistance, 1.0f / c.stored);
    EXPECT_EQ(Text("getShadowDistance 0"), c.answer);
  }
  // The product, 1e60, is beyond what a float can hold. The command reports EvalGen and the 300 of
  // the last case stays.
  Run("setShadowDistance (1e30 * 1e30)");
  EXPECT_EQ(Error(), EvalGen);
  EXPECT_FLOAT_EQ(Visibility().shadowDistance, 300.0f);
}

TEST_F(ScreenCommandsTest, ObjectViewDistancesTakeANumberForAllOrExactlyThreeNumbers) {
  // Three numbers fill four slots: 100, 300 and 200 go to slots 1, 2 and 3. Slot 0 gets 300, here
  // both the second number and the largest.
  Run("setObjectViewDistance [100, 300, 200]");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_FLOAT_EQ(Visibility().objectViewDistances[0], 300.0f);
  EXPECT_FLOAT_EQ(Visibility().objectViewDistances[1], 100.0f);
  EXPECT_FLOAT_EQ(Visibility().objectViewDistances[2], 300.0f);
  EXPECT_FLOAT_EQ(Visibility().objectViewDistances[3], 200.0f);

  struct Case {
    const char* script;
    EvalError error;
  };
  const Case refused[] = {
      {"setObjectViewDistance [100, \"x\", 200]", EvalType},
      {"setObjectViewDistance [100, 200]", EvalDim},
      {"setObjectViewDistance [100, 200, 300, 400]", EvalDim},
      {"setObjectViewDistance [100, 1e30 * 1e30, 200]", EvalGen},
      {"setObjectViewDistance (1e30 * 1e30)", EvalGen},
  };
  // Slot 0 must still hold the 300 from the call above, so a refused array has not changed it,
  // even when its first number was good.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_FLOAT_EQ(Visibility().objectViewDistances[0], 300.0f);
  }

  // A single number goes into all the slots, slot 0 included.
  Run("setObjectViewDistance 450");
  for (float distance : Visibility().objectViewDistances) EXPECT_FLOAT_EQ(distance, 450.0f);
}

TEST_F(ScreenCommandsTest, TheViewDistanceAndTerrainGridReachTheWorld) {
  // The distance is checked twice, in the world and through the script's own reading of it. The
  // overflowing value that follows must leave 2500 in place.
  Run("setViewDistance 2500");
  EXPECT_FLOAT_EQ(world_->ViewDistanceHard(), 2500.0f);
  EXPECT_EQ(Text("viewDistance"), "2500");
  Run("setViewDistance (1e30 * 1e30)");
  EXPECT_EQ(Error(), EvalGen);
  EXPECT_FLOAT_EQ(world_->ViewDistanceHard(), 2500.0f);
  Run("setTerrainGrid 25");
  EXPECT_FLOAT_EQ(world_->TerrainGridHard(), 25.0f);
}

TEST_F(ScreenCommandsTest, RenderingCoefficientsAreStoredWithTheirLimits) {
  Landscape& land = *landscape_;
  Run("setHazeDistCoef 0.25; setHazeFogCoef 0.75; setDesiredLuminanceCoef 2; setHDRLuminanceRectCoef 3; "
      "setDefaultHazeDistance 1200");
  EXPECT_FLOAT_EQ(land.HazeDistCoef(), 0.25f);
  EXPECT_FLOAT_EQ(land.HazeFogCoef(), 0.75f);
  EXPECT_FLOAT_EQ(land.ScriptCoefficients().desiredLuminanceCoef, 2.0f);
  EXPECT_FLOAT_EQ(land.ScriptCoefficients().hdrLuminanceRectCoef, 3.0f);
  EXPECT_FLOAT_EQ(TheWorldScene().DefaultHazeDistance(), 1200.0f);

  struct Blend {
    const char* script;
    float first;
    float second;
  };
  // The first number is held to 0 to 1000, and the second is raised to the first when it is
  // smaller: [50, 20] becomes 50 and 50. With [2000, 3000] both end at 1000.
  const Blend detail[] = {
      {"setDetailMapBlendPars [50, 20]", 50.0f, 50.0f},
      {"setDetailMapBlendPars [-5, 30]", 0.0f, 30.0f},
      {"setDetailMapBlendPars [2000, 3000]", 1000.0f, 1000.0f},
  };
  for (const Blend& c : detail) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_FLOAT_EQ(land.ScriptCoefficients().detailMapFull, c.first);
    EXPECT_FLOAT_EQ(land.ScriptCoefficients().detailMapNone, c.second);
  }
  // Here a reversed pair is settled the other way: the first number comes down to the second, so
  // [50, 20] becomes 20 and 20. The limits of 0 and 1000 show in the other two cases.
  const Blend satellite[] = {
      {"setSatNormalMapBlendPars [50, 20]", 20.0f, 20.0f},
      {"setSatNormalMapBlendPars [-5, 30]", 0.0f, 30.0f},
      {"setSatNormalMapBlendPars [10, 3000]", 10.0f, 1000.0f},
  };
  for (const Blend& c : satellite) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_FLOAT_EQ(land.ScriptCoefficients().satNormalStart, c.first);
    EXPECT_FLOAT_EQ(land.ScriptCoefficients().satNormalEnd, c.second);
  }
  Run("setDetailMapBlendPars [1]");
  EXPECT_EQ(Error(), EvalDim);
  Run("setSatNormalMapBlendPars [1, \"x\"]");
  EXPECT_EQ(Error(), EvalType);

  struct Aperture {
    const char* script;
    float stored;
  };
  // The positive cases store one over the square: 2 gives 1 / 4 = 0.25 and 0.5 gives 1 / 0.25 = 4.
  // Zero and negative values store -1 instead, so there is no division by zero.
  for (const Aperture& c : {Aperture{"setAperture 2", 0.25f}, Aperture{"setAperture 0", -1.0f},
                            Aperture{"setAperture -3", -1.0f}, Aperture{"setAperture 0.5", 4.0f}}) {
    Run(c.script);
    EXPECT_FLOAT_EQ(world_->ScriptView().aperture, c.stored) << c.script;
  }
}

TEST_F(ScreenCommandsTest, InterfaceSwitchesAreKeptAndTheInputLockCounts) {
  // The command answers with the setting it replaces, so each answer shows what the call before it
  // stored: false at the start, then true twice.
  EXPECT_EQ(Text("showSubtitles true"), "false");
  EXPECT_EQ(Text("showSubtitles true"), "true");
  EXPECT_EQ(Text("showSubtitles false"), "true");
  // Two locks and one release leave a count of 1, so input stays off until a second release. A
  // plain switch would already be on again here.
  Run("disableUserInput true; disableUserInput true; disableUserInput false");
  EXPECT_EQ(world_->UserInputLockCount(), 1);
  EXPECT_FALSE(world_->IsUserInputEnabled());
  Run("forceMap true; enableEndDialog");
  EXPECT_TRUE(world_->ForceMap());
  EXPECT_TRUE(world_->ScriptView().endDialog);
  EXPECT_EQ(Text("benchmark"), "1000");
  EXPECT_EQ(Text("cadetMode"), "false");
}

TEST_F(ScreenCommandsTest, TheHudGaugesKeepWhatANegativeValueLeavesAndTakeAPositionOrATarget) {
  Run("setHUDMovementLevels [10, 20, 30, 40, 45, 60, [1, 2, 3]]");
  ASSERT_EQ(Error(), EvalOK);
  EXPECT_EQ(Text("HUDMovementLevels"), "[10,20,30,40,45,60,[1,2,3]]");
  // A negative entry keeps the old value, also inside the position. The fifth number is given in
  // degrees and stored in radians: 90 is held as pi / 2 and reads back as 90.
  Run("setHUDMovementLevels [-1, -1, -1, -1, 90, -1, [-1, -1, -1]]");
  EXPECT_FLOAT_EQ(world_->MoveMinBorders().z, std::numbers::pi_v<float> / 2.0f);
  EXPECT_EQ(Text("HUDMovementLevels"), "[10,20,30,40,90,60,[1,2,3]]");

  PlaceEntity("car", "Car", OnGround(200, 100));
  Run("setHUDMovementLevels [-1, -1, -1, -1, -1, -1, car]");
  EXPECT_NE(world_->TargetHUD(), nullptr);
  // A nil object changes nothing at all, even the numbers before it.
  Run("setHUDMovementLevels [1, -1, -1, -1, -1, -1, objNull]");
  // The array began with 1, which would have replaced the 10 had the numbers been written before
  // the last element was looked at.
  EXPECT_FLOAT_EQ(world_->MoveMinBorders().x, 10.0f);
  EXPECT_NE(world_->TargetHUD(), nullptr);

  struct Case {
    const char* script;
    EvalError error;
  };
  const Case refused[] = {
      {"setHUDMovementLevels [1, 2, 3, 4, 5, 6]", EvalDim},
      {"setHUDMovementLevels [1, 2, 3, \"x\", 5, 6, [1, 2, 3]]", EvalType},
      {"setHUDMovementLevels [1, 2, 3, 4, 5, 6, [1, 2]]", EvalDim},
      {"setHUDMovementLevels [1, 2, 3, 4, 5, 6, [1, \"y\", 2]]", EvalType},
  };
  // Each array starts with 1, yet the stored 10 must survive. The whole array, the position's
  // elements included, has to be checked before the first value is written.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
    EXPECT_FLOAT_EQ(world_->MoveMinBorders().x, 10.0f);
  }
  // Anything else clears the target and puts the position at zero.
  Run("setHUDMovementLevels [-1, -1, -1, -1, -1, -1, \"none\"]");
  EXPECT_EQ(world_->TargetHUD(), nullptr);
  EXPECT_EQ(world_->MovePositionHUD(), Vector3());
}

TEST_F(ScreenCommandsTest, LoadingScreensAndPictureInPictureCheckTheirOperandsAndShowNothing) {
  struct Case {
    const char* script;
    EvalError error;
  };
  const Case cases[] = {
      {"startLoadingScreen [\"Loading\"]", EvalOK},
      {"startLoadingScreen [\"Loading\", \"RscDisplayLoadMission\"]", EvalOK},
      {"startLoadingScreen []", EvalDim},
      {"startLoadingScreen [\"a\", \"b\", \"c\"]", EvalDim},
      {"startLoadingScreen [\"a\", 1]", EvalType},
      {"startLoadingScreen [1, \"b\"]", EvalType},
      {"progressLoadingScreen 0.5; endLoadingScreen", EvalOK},
      // No render target of that name exists here.
      {"\"rt0\" setPiPEffect [3]", EvalOK},
      {"\"rt0\" setPiPEffect []", EvalOK},
  };
  // Cases expecting EvalOK come after ones that fail, so an error must not linger from one Run to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error);
  }
}

}  // namespace
}  // namespace screen_commands_test
}  // namespace vorn::test
