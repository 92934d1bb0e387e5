// The Scene's terrain shadows over a flat terrain with one tall spike: the
// ray from a vertex towards the light meets the spike only on its shadow
// side, and once the cache has worked the segments out a point there is
// darkened while a point on the lit side is not.

#include <gtest/gtest.h>

#include <memory>

#include "engine/null_engine/engine_dummy.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "scene/scene.h"
#include "tests/landscape/landscape_fixture.h"
#include "textures/core_data.h"
#include "world/game_globals.h"

namespace {

// A clear sky, so that the sun lights the terrain.
class ClearWeather final : public Weather {
 public:
  CloudValues Clouds() const override {
    CloudValues clouds;
    clouds.through = 1.0f;
    return clouds;
  }
  float CloudDiffuse() const override { return 1.0f; }
};

class SceneLandShadowsTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    InitCoreData(true);
    // 32 points of 10 m, flat at 0, with a spike of 300 m at (160, 160).
    Landscape& landscape = NewLandscape();
    ASSERT_TRUE(landscape.SetDimensions(32, 32, 32, 32, 10.0f));
    landscape.GetScenery().SetHeight(16, 16, 300.0f);
    landscape.InitHeightRange(false);
    landscape.InstallWeather(Ref<Weather>(new ClearWeather));
    scene_ = std::make_unique<Scene>(&engine_, SceneSettingsFiles{});
    scene_->LoadCoreData(&engine_, &landscape, "", "");
  }
  void TearDown() override {
    scene_.reset();
    TheGameGlobals().dateClock.FromRecord(date_);
    ReleaseCoreData();
    LandscapeFixture::TearDown();
  }

  // The sun of a July morning, low in the east.
  void MorningSun() {
    TheGameGlobals().dateClock.SetTime(8.0f * kClockOneHour, 182.0f / 365.0f, 2001);
    scene_->UpdateSunMoon();
    scene_->RecalculateLighting(1.0f);
  }

  EngineDummy engine_;
  GameClockRecord date_ = TheGameGlobals().dateClock.ToRecord();
  std::unique_ptr<Scene> scene_;
};

TEST_F(SceneLandShadowsTest, AVertexIsShadowedOnlyWhereTheSpikeStandsBetweenItAndTheLight) {
  // Light from +x, falling at about 27 degrees.
  const Vector3 d = Vector3(-1.0f, -0.5f, 0.0f).Normalized();
  EXPECT_GT(scene_->ShadowDepthAt(12, 16, d), 10.0f) << "the spike towards the light";
  EXPECT_EQ(scene_->ShadowDepthAt(20, 16, d), -10.0f) << "the spike behind, away from the light";
  EXPECT_EQ(scene_->ShadowDepthAt(12, 4, d), -10.0f) << "beside the spike";
}

TEST_F(SceneLandShadowsTest, OnceWorkedOutAPointInTheSpikesShadowIsDarkenedAndALitOneIsNot) {
  MorningSun();
  const Vector3 d = scene_->ShadowDirection();
  ASSERT_LT(d.y, -0.1f);
  ASSERT_GT(d.x * d.x + d.z * d.z, 0.25f) << "a low sun";
  Vector3 away(d.x, 0.0f, d.z);
  away.Normalize();
  const Vector3 shadowed = Vector3(160, 0, 160) + away * 30.0f;
  const Vector3 lit = Vector3(160, 0, 160) - away * 30.0f;
  Matrix4 camera = kIdentityMatrix4;
  camera.position = Vector3(160, 50, 160);
  scene_->SetCameraTransform(camera, Vector3{});
  scene_->UpdateFog();
  ASSERT_GT(scene_->FogMaxRange(), 100.0f);
  scene_->FlushLandShadowMapCache(true);

  EXPECT_EQ(scene_->TerrainShadowFactor(shadowed), 1.0f) << "nothing worked out yet reads lit";
  for (int frame = 0; frame < 400 && scene_->LandShadowMapCache().CurrentState() !=
                                         LandscapeShadowMapCache::State::Waiting;
       ++frame) {
    scene_->UpdateLandShadowMapCache();
  }
  EXPECT_LT(scene_->TerrainShadowFactor(shadowed), 1.0f);
  EXPECT_GE(scene_->TerrainShadowFactor(shadowed), 0.2f);
  EXPECT_EQ(scene_->TerrainShadowFactor(lit), 1.0f);
  // High above the shadow line the point is lit again.
  EXPECT_EQ(scene_->TerrainShadowFactor(shadowed + Vector3(0, 400, 0)), 1.0f);
}

}  // namespace
