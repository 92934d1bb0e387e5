// Lens flares on a recording engine. One flare: its glare sprite with the
// glare texture of its view, the engine's flags passed through, the colour
// packed in bytes, and through optics the fifteen lens ghosts along the
// line through the screen centre; a flare too faint draws nothing. The
// frame's flares: the sun only while it shines downwards, fading over the
// window once the terrain hides it, and the flare lights at night in front
// of the camera, its depth plane included.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_sprites.h"
#include "entities/lights/light_point.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "scene/scene.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/world/global_config_text.h"
#include "textures/core_data.h"
#include "textures/texture.h"
#include "world/game_globals.h"

namespace scene_flares_test {

class SpriteEngine final : public vorn::test::FixedAnswerEngine {
 public:
  SpriteEngine() : FixedAnswerEngine(1000, 800) {}
  void DrawInstancedSprites(int32_t, const void* instances, int32_t count, const Color&) override {
    const auto* const sprites = static_cast<const EngineSprite*>(instances);
    sprites_.insert(sprites_.end(), sprites, sprites + count);
  }
  void FlushDrawQueue() override { ++flushes; }

  std::vector<EngineSprite> sprites_;
  int flushes = 0;
};

class SceneFlaresTest : public ::testing::Test {
 protected:
  SceneFlaresTest() : scene_(&engine_, SceneSettingsFiles{}) {
    previousBank_ = InstallTextBank(&bank_);
    InitCoreData(true);
    Matrix4 placed;
    placed.SetIdentity();
    scene_.SetCameraTransform(placed, Vector3{});
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
  }
  ~SceneFlaresTest() override {
    ReleaseCoreData();
    InstallTextBank(previousBank_);
  }

  vorn::test::GlobalConfigText config_{
      R"(class CfgWorlds { eyeFlare = "core\eyeflare.paa"; maskTextureFlare = "core\mask_%02d.paa"; };)"};
  TextBankDummy bank_;
  AbstractTextBank* previousBank_ = nullptr;
  SpriteEngine engine_;
  Scene scene_;
};

TEST_F(SceneFlaresTest, AFlareDrawsItsGlareWithTheEnginesFlagsAndItsColourInBytes) {
  ASSERT_NE(CoreTexture(27), nullptr);
  // White at alpha 1: brightness 0.9, half of it at intensity 0.5.
  const float result = scene_.DrawFlare(Color(1, 1, 1, 1), 300.0f, 200.0f, false, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(result, 0.45f);
  ASSERT_EQ(engine_.sprites_.size(), 1u);
  const EngineSprite& glare = engine_.sprites_.front();
  EXPECT_EQ(glare.texture, CoreTexture(27));
  EXPECT_EQ(glare.flags, 575752u);
  EXPECT_FLOAT_EQ(glare.x, 300.0f);
  EXPECT_FLOAT_EQ(glare.y, 200.0f);
  // Alpha rint(0.9 x 255) = 230, the colour at half: 128.
  EXPECT_EQ(glare.color, 0xE6808080u);
  EXPECT_EQ(engine_.flushes, 1);
}

TEST_F(SceneFlaresTest, ThroughOpticsTheGlareChangesAndFifteenGhostsFollowTheLineThroughTheCentre) {
  scene_.DrawFlare(Color(1, 1, 1, 1), 300.0f, 200.0f, true, 1.0f, 1.0f);
  ASSERT_EQ(engine_.sprites_.size(), 16u);
  EXPECT_EQ(engine_.sprites_[0].texture, CoreTexture(28)) << "the optics' glare";
  for (size_t row = 1; row < engine_.sprites_.size(); ++row) {
    EXPECT_EQ(engine_.sprites_[row].texture, CoreTexture(28 + static_cast<int32_t>(row))) << row;
    EXPECT_EQ(engine_.sprites_[row].flags, 575752u);
  }
  // The first ghost at -0.3 of the way to the centre (500, 400), doubled:
  // 300 + 200 x 2 x -0.3 = 180; the last at 1.15: 300 + 200 x 2.3 = 760.
  EXPECT_FLOAT_EQ(engine_.sprites_[1].x, 180.0f);
  EXPECT_FLOAT_EQ(engine_.sprites_[1].y, 80.0f);
  EXPECT_FLOAT_EQ(engine_.sprites_[15].x, 760.0f);
  // Its intensity 0.9 x 0.3: colour bytes rint(0.27 x 255) = 69.
  EXPECT_EQ(engine_.sprites_[15].color & 0xFFu, 69u);
}

TEST_F(SceneFlaresTest, AFaintFlareDrawsNothingUnlessGhostsShowThroughOptics) {
  const struct {
    const char* what;
    bool optics;
    float ghosts;
    size_t sprites;
  } cases[] = {{"no optics", false, 1.0f, 0u},
               {"optics, ghosts too faint", true, 0.005f, 0u},
               {"optics with ghosts", true, 1.0f, 15u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.sprites_.clear();
    // Brightness 0.9 x 0.001 = 0.0009: too faint for a glare.
    const float result =
        scene_.DrawFlare(Color(1, 1, 1, 0.001f), 300.0f, 200.0f, c.optics, 1.0f, c.ghosts);
    EXPECT_NEAR(result, 0.0009f, 1e-7f);
    EXPECT_EQ(engine_.sprites_.size(), c.sprites);
  }
}

// A clear sky that lets all of the sun through.
class ClearWeather final : public Weather {
 public:
  CloudValues Clouds() const override {
    CloudValues clouds;
    clouds.through = through;
    return clouds;
  }
  float CloudDiffuse() const override { return 1.0f; }
  float through = 1.0f;
};

// A light whose flare shines the same from everywhere; counts the asks.
class SteadyLight final : public LightPoint {
 public:
  SteadyLight() : LightPoint(Color(1, 1, 1, 1), Color(1, 1, 1, 1)) {}
  float GetIntensityAt(const Vector3&, const Vector3&) const override {
    ++asked;
    return 1.0f;
  }
  mutable int asked = 0;
};

// The date clock as a test found it.
class DateGuard {
 public:
  ~DateGuard() { TheGameGlobals().dateClock.FromRecord(before_); }

 private:
  GameClockRecord before_ = TheGameGlobals().dateClock.ToRecord();
};

constexpr float kFirstOfJuly = 182.0f / 365.0f;
constexpr float kFrame = 0.05f;

class SceneFrameFlaresTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    previousBank_ = InstallTextBank(&bank_);
    InitCoreData(true);
    // 32 points of 10 m, flat at 0, with one spike of 300 m in the middle.
    Landscape& landscape = NewLandscape();
    ASSERT_TRUE(landscape.SetDimensions(32, 32, 32, 32, 10.0f));
    landscape.GetScenery().SetHeight(16, 16, 300.0f);
    landscape.InitHeightRange(false);
    landscape._seaLevel = -50.0f;
    landscape.InstallWeather(Ref<Weather>(weather_));
    scene_ = std::make_unique<Scene>(&engine_, SceneSettingsFiles{});
    scene_->LoadCoreData(&engine_, &landscape, "", "");
  }
  void TearDown() override {
    scene_.reset();
    ReleaseCoreData();
    InstallTextBank(previousBank_);
    LandscapeFixture::TearDown();
  }

  // The sun and its light at the hour of the first of July.
  void SetHour(float hour) {
    TheGameGlobals().dateClock.SetTime(hour * kClockOneHour, kFirstOfJuly, 2001);
    scene_->UpdateSunMoon();
    scene_->RecalculateLighting(1.0f);
  }
  // The camera at the point looking along the direction.
  void Look(const Vector3& position, const Vector3& direction) {
    Matrix4 placed;
    const Vector3 up = std::fabs(direction.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    placed.SetDirectionAndUpAt(direction.Normalized(), up);
    placed.position = position;
    scene_->SetCameraTransform(placed, Vector3{});
    scene_->SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
  }
  Vector3 TowardsSun() const { return -scene_->MainLightState().MainLightSource(); }
  // The point 20 m from the spike's foot, away from the sun, at 2 m.
  Vector3 BehindSpike() const {
    Vector3 away = -TowardsSun();
    away.y = 0.0f;
    return Vector3(160.0f, 2.0f, 160.0f) + away.Normalized() * 20.0f;
  }

  vorn::test::GlobalConfigText config_{
      R"(class CfgWorlds { eyeFlare = "core\eyeflare.paa"; maskTextureFlare = "core\mask_%02d.paa"; };)"};
  TextBankDummy bank_;
  AbstractTextBank* previousBank_ = nullptr;
  SpriteEngine engine_;
  DateGuard date_;
  Ref<ClearWeather> weather_{new ClearWeather};
  std::unique_ptr<Scene> scene_;
};

TEST_F(SceneFrameFlaresTest, ASunInViewDrawsItsGlareAndTheWeathersFlareBrightnessGoes) {
  SetHour(12.0f);
  ASSERT_LT(scene_->MainLightState().MainLightSource().y, -0.2f);
  Look(Vector3(60.0f, 20.0f, 60.0f), TowardsSun());
  weather_->SetFlareBrightness(1.0f);
  float result = 0.0f;
  for (int frame = 0; frame < 10; ++frame) result = scene_->DrawFlares(kFrame, FlareCameraView{});
  EXPECT_GT(result, 0.0f);
  EXPECT_FLOAT_EQ(scene_->LastFlareBrightness(), result);
  EXPECT_FLOAT_EQ(weather_->FlareBrightness(), 0.0f);
  ASSERT_FALSE(engine_.sprites_.empty());
  // Straight ahead: the screen's centre.
  EXPECT_NEAR(engine_.sprites_.back().x, 500.0f, 1.0f);
  EXPECT_NEAR(engine_.sprites_.back().y, 400.0f, 1.0f);
  EXPECT_EQ(engine_.sprites_.back().texture, CoreTexture(27));
}

TEST_F(SceneFrameFlaresTest, ThroughOpticsTheSunAheadShowsItsLensGhosts) {
  SetHour(12.0f);
  Look(Vector3(60.0f, 20.0f, 60.0f), TowardsSun());
  FlareCameraView optics;
  optics.optics = true;
  for (int frame = 0; frame < 10; ++frame) scene_->DrawFlares(kFrame, optics);
  engine_.sprites_.clear();
  scene_->DrawFlares(kFrame, optics);
  ASSERT_EQ(engine_.sprites_.size(), 16u);
  EXPECT_EQ(engine_.sprites_.front().texture, CoreTexture(28));
  EXPECT_EQ(engine_.sprites_.back().texture, CoreTexture(43));
}

TEST_F(SceneFrameFlaresTest, ASunThatIsSkippedDrawsNothingAndAddsAZeroSample) {
  SetHour(12.0f);
  Look(Vector3(60.0f, 20.0f, 60.0f), TowardsSun());
  for (int frame = 0; frame < 3; ++frame) scene_->DrawFlares(kFrame, FlareCameraView{});
  ASSERT_FALSE(engine_.sprites_.empty());
  // The hour after sunset at which the sun's light first points upwards
  // (night has fallen by then too).
  float hour = 15.0f;
  while (scene_->MainLightState().MainLightSource().y < 0.02f && hour < 24.0f)
    SetHour(hour += 0.02f);
  ASSERT_GE(scene_->MainLightState().MainLightSource().y, 0.02f);
  const struct {
    const char* what;
    float through;
    float hour;
  } cases[] = {{"the light shines upwards", 1.0f, hour},
               {"clouds let nothing through", 0.05f, 12.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    weather_->through = c.through;
    SetHour(c.hour);
    Look(Vector3(60.0f, 20.0f, 60.0f), TowardsSun());
    engine_.sprites_.clear();
    const size_t samples = scene_->SunFlareCurve().Samples().size();
    const float clock = scene_->SunFlareCurve().Clock();
    EXPECT_EQ(scene_->DrawFlares(kFrame, FlareCameraView{}), 0.0f);
    EXPECT_TRUE(engine_.sprites_.empty());
    EXPECT_FLOAT_EQ(scene_->SunFlareCurve().Clock(), clock + kFrame);
    EXPECT_GE(scene_->SunFlareCurve().Samples().size(), std::min<size_t>(samples, 2));
    EXPECT_EQ(scene_->SunFlareCurve().Samples().back().value, 0.0f);
    EXPECT_EQ(scene_->GhostFlareCurve().Samples().back().value, 0.0f);
  }
}

TEST_F(SceneFrameFlaresTest, ASunGoingBehindTheTerrainFadesOutOverAQuarterSecond) {
  SetHour(12.0f);
  Look(Vector3(60.0f, 20.0f, 60.0f), TowardsSun());
  // Seen long enough for a full average.
  float seen = 0.0f;
  for (int frame = 0; frame < 10; ++frame) seen = scene_->DrawFlares(kFrame, FlareCameraView{});
  ASSERT_GT(seen, 0.0f);
  Look(BehindSpike(), TowardsSun());
  const float hidden = scene_->DrawFlares(kFrame, FlareCameraView{});
  EXPECT_GT(hidden, 0.0f) << "not at once";
  EXPECT_LT(hidden, seen);
  float last = hidden;
  for (int frame = 0; frame < 4; ++frame) {
    const float next = scene_->DrawFlares(kFrame, FlareCameraView{});
    EXPECT_LT(next, last);
    last = next;
  }
  // A quarter of a second after it went behind the spike.
  engine_.sprites_.clear();
  EXPECT_EQ(scene_->DrawFlares(kFrame, FlareCameraView{}), 0.0f);
  EXPECT_TRUE(engine_.sprites_.empty());
}

TEST_F(SceneFrameFlaresTest, AtNightTheFlareLightsInFrontOfTheCameraDrawTheirFlares) {
  SetHour(0.0f);
  ASSERT_EQ(scene_->MainLightState().NightFactor(), 1.0f);
  const Vector3 eye(60.0f, 20.0f, 60.0f);
  Look(eye, Vector3(1, 0, 0));
  const struct {
    const char* what;
    Vector3 offset;
    bool asked;
    size_t sprites;
  } cases[] = {{"in front", {20, 0, 0}, true, 1u},
               {"on the depth plane", {0, 0, 20}, true, 1u},
               {"just behind", {-0.01f, 0, 20}, false, 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<SteadyLight> light(new SteadyLight);
    light->Frame().SetPosition(eye + c.offset);
    scene_->AddLight(*light);
    scene_->SelectFlareLights();
    ASSERT_EQ(scene_->FlareLights().size(), 1u);
    engine_.sprites_.clear();
    const float result = scene_->DrawFlares(kFrame, FlareCameraView{});
    EXPECT_EQ(light->asked > 0, c.asked);
    EXPECT_EQ(engine_.sprites_.size(), c.sprites);
    EXPECT_EQ(result > 0.0f, c.sprites > 0);
    scene_->ClearLightSelection();
  }
}

TEST_F(SceneFrameFlaresTest, ADrawnFrameChoosesItsFlareLightsDrawsThemAndLetsThemGo) {
  SetHour(0.0f);
  const Vector3 eye(60.0f, 20.0f, 60.0f);
  Look(eye, Vector3(1, 0, 0));
  Ref<SteadyLight> light(new SteadyLight);
  light->Frame().SetPosition(eye + Vector3(20, 0, 0));
  scene_->AddLight(*light);
  scene_->PrepareSceneFrame(kFrame);
  scene_->PrepareSceneLights(0.0f);
  ASSERT_EQ(scene_->FlareLights().size(), 1u);
  scene_->DrawSceneObjects(false, nullptr);
  EXPECT_EQ(engine_.sprites_.size(), 1u);
  EXPECT_GT(scene_->LastFlareBrightness(), 0.0f);
  EXPECT_FLOAT_EQ(scene_->SunFlareCurve().Clock(), kFrame) << "the frame's time";
  EXPECT_TRUE(scene_->FlareLights().empty());
}

}  // namespace scene_flares_test
