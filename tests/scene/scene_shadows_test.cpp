// The Scene's shadow tests that need no terrain: the shadow direction's
// floor, the nearest caster per cascade and the culling of shadows far
// from the view.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/null_engine/engine_dummy.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace {

// A light above the floor gets its y replaced by -0.2 and is then normalised. For {0.6, 0.8, 0}
// the length is sqrt(0.36 + 0.04) = 0.632, which gives y = -0.316.
TEST(ShadowDirectionTest, AShallowLightIsPointedDownAtMinusPointTwoAndNormalised) {
  const Vector3 steep{0, -1, 0};
  EXPECT_EQ(ShadowDirectionOf(steep), steep);
  for (const Vector3 light : {Vector3{1, 0, 0}, Vector3{0.6f, 0.8f, 0}, Vector3{0, -0.1f, 0.99f}}) {
    const Vector3 shadow = ShadowDirectionOf(light);
    EXPECT_NEAR(shadow.Size(), 1.0f, 1e-5f);
    EXPECT_NEAR(shadow.y, -0.2f / Vector3(light.x, -0.2f, light.z).Size(), 1e-5f);
    // This is the horizontal cross product, which is zero when both directions lie on one line
    // seen from above.
    EXPECT_NEAR(shadow.x * light.z, shadow.z * light.x, 1e-5f) << "the heading is kept";
  }
}

class SceneShadowsTest : public ::testing::Test {
 protected:
  SceneShadowsTest() : scene_(&engine_, SceneSettingsFiles{}) {}
  ~SceneShadowsTest() override { TheGameGlobals().visibility = saved_; }

  // Declared before the Scene, so the copy is taken before the Scene's constructor runs.
  VisibilitySettings saved_ = TheGameGlobals().visibility;
  EngineDummy engine_;
  Scene scene_;
};

TEST_F(SceneShadowsTest, TheNearestCasterCountsPerCascadeAndLevel127NeverCounts) {
  EXPECT_EQ(scene_.MinCasterDepth({}, 0), FLT_MAX) << "an empty list";
  const Vector3 down = scene_.ShadowDirection();
  // The depth runs along the shadow direction, less the radius: 10 - 1 = 9 for cascade 0 and 5 - 1
  // = 4 for cascade 1. The third caster would give 0 everywhere if its level did not exclude it.
  const std::vector<ShadowCaster> casters = {
      {down * 10.0f, 1.0f, 0, 0b0001},
      {down * 5.0f, 1.0f, 0, 0b0010},
      {down * 1.0f, 1.0f, kNoShadowLevel, 0b1111},
  };
  EXPECT_NEAR(scene_.MinCasterDepth(casters, 0), 9.0f, 1e-4f);
  EXPECT_NEAR(scene_.MinCasterDepth(casters, 1), 4.0f, 1e-4f);
  EXPECT_EQ(scene_.MinCasterDepth(casters, 2), FLT_MAX) << "level 127 casts nothing";
  // The rain map: every caster straight down, whatever its cascades.
  const std::vector<ShadowCaster> rain = {{{0, 3, 0}, 1.0f, 0, 0}, {{0, -2, 0}, 0.5f, 0, 0}};
  // Straight down, the depth is -y less the radius, so the casters give -3 - 1 = -4 and 2 - 0.5 =
  // 1.5. Both have an empty cascade mask and still count.
  EXPECT_NEAR(scene_.MinCasterDepth(rain, kRainMapCascade), -4.0f, 1e-4f);

  scene_.ComputeCascadeCasterDepths(casters);
  EXPECT_NEAR(scene_.LightBitDistances()[0], 9.0f, 1e-4f);
  EXPECT_NEAR(scene_.LightBitDistances()[1], 4.0f, 1e-4f);
  // Bit 3 is set for the excluded caster alone, so this cascade keeps the value of an empty list.
  EXPECT_EQ(scene_.LightBitDistances()[3], FLT_MAX);
}

TEST_F(SceneShadowsTest, AGroundHitNeedsADownwardDirectionAndALandscape) {
  Vector3 end{1, 2, 3};
  EXPECT_FALSE(scene_.ShadowGroundHit({0, 10, 0}, end, {0, 1, 0}, 100));
  EXPECT_FALSE(scene_.ShadowGroundHit({0, 10, 0}, end, {0, -1, 0}, 100)) << "no landscape";
  EXPECT_EQ(end, (Vector3{1, 2, 3})) << "left alone";
}

TEST_F(SceneShadowsTest, AShadowFarBeyondItsReachIsCulled) {
  // The limit comes to 151 m and the distance is passed squared, so 152 m lies one metre past it.
  TheGameGlobals().visibility.shadowDistance = 50.0f;
  EXPECT_EQ(Scene::ShadowReach(), 100.0f) << "at least 100 m";
  // 100 m reach + 50 m far plane + 1 m radius.
  EXPECT_TRUE(scene_.IsShadowCulled(50.0f, {0, 0, 1000}, 152.0f * 152.0f, 1.0f));
}

}  // namespace
