// The game options' scene target over a real Scene: the distances, grid,
// complexity and qualities reach the Scene under its own limits, the
// object distance not yet derived reads as the view distance, the settings
// are saved with the profile; with no Scene reads answer 0.

#include "input/options/scene_options_target.h"

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "engine/null_engine/engine_dummy.h"
#include "scene/scene.h"
#include "tests/support/temp_dir.h"
#include "world/game_globals.h"

namespace {

class SceneOptionsTargetTest : public testing::Test {
 protected:
  ~SceneOptionsTargetTest() override { TheGameGlobals().visibility = saved_; }

  SceneSettingsFiles Files() const {
    return {dir_.File("absent.profile").string(), dir_.File("absent.cfg").string()};
  }

  vorn::test::TempDir dir_;
  EngineDummy engine_;
  SceneSettingsOptionsTarget target_;

 private:
  VisibilitySettings saved_ = TheGameGlobals().visibility;
};

TEST_F(SceneOptionsTargetTest, TheSettingsReachTheSceneUnderItsLimits) {
  Scene scene(&engine_, Files());
  EXPECT_FLOAT_EQ(target_.GetViewDistance(), scene.ViewDistance());
  target_.SetViewDistance(1200.0f);
  EXPECT_FLOAT_EQ(scene.ViewDistance(), 1200.0f);
  // The view distance's setter leaves the object distance to be derived.
  EXPECT_FLOAT_EQ(target_.GetObjectViewDistance(), 1200.0f);
  target_.SetPreferredObjectViewDistance(5000.0f);
  EXPECT_FLOAT_EQ(target_.GetObjectViewDistance(), 1200.0f) << "kept at most the view distance";
  target_.SetShadowDistance(5000.0f);
  EXPECT_FLOAT_EQ(target_.GetShadowDistance(), 2000.0f);
  target_.SetTerrainGrid(0.2f);
  EXPECT_FLOAT_EQ(target_.GetTerrainGrid(), 0.5f);
  target_.SetComplexity(700000);
  EXPECT_EQ(target_.GetComplexity(), 700000);
  target_.SetShadingQuality(7);
  EXPECT_EQ(scene.ShadingQuality(), 7);

  ParamFile profile;
  target_.SaveSettings(profile);
  EXPECT_FLOAT_EQ(FloatOr(profile, "viewDistance", 0.0f), 1200.0f);
  EXPECT_FLOAT_EQ(FloatOr(profile, "sceneComplexity", 0.0f), 700000.0f);
}

TEST_F(SceneOptionsTargetTest, WithoutASceneNothingIsReadOrSaved) {
  target_.SetViewDistance(1200.0f);
  EXPECT_EQ(target_.GetViewDistance(), 0.0f);
  EXPECT_EQ(target_.GetComplexity(), 0);
  ParamFile profile;
  target_.SaveSettings(profile);
  EXPECT_FALSE(profile.FindEntry("viewDistance"));
}

}  // namespace
