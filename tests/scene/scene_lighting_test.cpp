// The Scene's main light: the sun and moon of the game date, the weather's
// lighting tables feeding them, the two light colours handed to the engine
// and the eye's desired luminance; and the lights and flashes that reach
// the scene.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/lights/light_point.h"
#include "entities/lights/scene_lights.h"
#include "landscape/landscape.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "objects/object_scene.h"
#include "scene/scene.h"
#include "scene/scene_thunderbolt_light.h"
#include "static_objects/road.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/support/source_tree.h"
#include "tests/weather/weather_config_fixture.h"
#include "tests/world/global_config_text.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"
#include "weather/simulated_weather.h"
#include "world/game_globals.h"

namespace {

// Records the luminance and light colours the Scene hands over.
class LightingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  // Keeps the last value handed over and counts the calls, so tests can tell a value that was
  // never handed over from one handed over twice.
  void SetAdaptationFloor(float floor) override {
    ++luminanceCalls;
    desiredLuminance = floor;
  }
  // Stores only the second colour; the first is dropped, and tests read it from the Scene's
  // LightColor instead.
  void ApplyLightColors(const Color& mainLight, const Color& second) override {
    ++colourCalls;
    second_ = second;
  }
  int luminanceCalls = 0;
  // Starts at a value that no test expects, so a missing call cannot pass for a right one.
  float desiredLuminance = -2.0f;
  int colourCalls = 0;
  Color second_;
};

// The date clock as a test found it.
class DateGuard {
 public:
  // Puts the process-wide date back when the test ends, also when a failed ASSERT leaves it early.
  // Declare the guard before the first change of the clock, because before_ is read at its
  // construction.
  ~DateGuard() { TheGameGlobals().dateClock.FromRecord(before_); }

 private:
  GameClockRecord before_ = TheGameGlobals().dateClock.ToRecord();
};

// A fraction of a 365-day year: the first of July is day 182 counted from one, which gives about
// 0.499. The years used with it, 2001 and 2026, are not leap years.
constexpr float kFirstOfJuly = 182.0f / 365.0f;

TEST(SceneLightingTest, WithoutALandscapeTheColoursAreTheSkyColoursWithAlphaOne) {
  LightingEngine engine;
  Scene scene(&engine, {});
  // The alphas 0 and 0.3 differ from 1 on purpose, so the result shows that both are replaced
  // while red, green and blue pass through unchanged.
  scene.SetSkyColors(Color(0.5f, 0.25f, 1.0f, 0.0f), Color(0.2f, 0.4f, 0.6f, 0.3f));
  scene.RecalculateLighting(1.0f);
  EXPECT_EQ(scene.LightColor(), Color(0.5f, 0.25f, 1.0f, 1.0f));
  EXPECT_EQ(scene.LightTopColor(), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(engine.luminanceCalls, 0);
  EXPECT_EQ(engine.colourCalls, 1);
  EXPECT_EQ(engine.second_, scene.LightTopColor());
}

TEST(SceneLightingTest, TheMainLightFollowsTheDateClock) {
  const DateGuard guard;
  Scene scene(nullptr, {});
  Clock& date = TheGameGlobals().dateClock;
  date.SetTime(12.0f * kClockOneHour, kFirstOfJuly, 2001);
  scene.UpdateSunMoon();
  Vector3 light;
  float intensity = 0.0f;
  ASSERT_TRUE(scene.MainLight(light, intensity));
  // The vector points the way the light travels, so a high sun gives a strongly negative y; below
  // -0.9 means more than about 64 degrees above the horizon.
  EXPECT_LT(light.y, -0.9f);
  EXPECT_FLOAT_EQ(intensity, 1.0f);
  Vector3 sun;
  Vector3 moon;
  float sunOrMoon = 0.0f;
  ASSERT_TRUE(scene.SunMoonState(sun, moon, sunOrMoon));
  EXPECT_EQ(sun, scene.MainLightState().SunDirection());
  date.SetTime(0.0f, kFirstOfJuly, 2001);
  scene.UpdateSunMoon();
  // The same convention at midnight: light travelling upwards means that the sun is below the
  // horizon, here by more than about 23 degrees.
  EXPECT_GT(scene.MainLightState().SunDirection().y, 0.4f);
  EXPECT_EQ(scene.NightFactor(), 1.0f);
}

class SceneLandscapeLightingTest : public vorn::test::LandscapeFixture {
 protected:
  // Wraps the given lighting tables in a complete Weather class, parses it and installs it. The
  // result goes into file_, a member, so the parsed entries outlive this call. A parse error is
  // reported with EXPECT, as a function returning a reference cannot use ASSERT.
  Landscape& Install(const std::string& lightingNew) {
    const std::string text =
        "class Weather {" + std::string(weather_test::kPlainKeys) + lightingNew + "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_.ParseStream(in), LSOK) << text;
    return InstallWeather(*file_.GetEntry("Weather"));
  }
  // The main light's direction and colour at the hour of the first of July.
  std::pair<Vector3, Color> LightAt(float hour, int year) {
    // The order matters: the clock is set first, UpdateSunMoon takes the sun and moon from it, and
    // only then is the lighting worked out for that sun. The clock stays changed, so the calling
    // test needs a DateGuard.
    TheGameGlobals().dateClock.SetTime(hour * kClockOneHour, kFirstOfJuly, year);
    scene_->UpdateSunMoon();
    scene_->RecalculateLighting(1.0f);
    return {scene_->MainLightState().MainLightDirection(), scene_->LightColor()};
  }
  // A landscape with the real weather of that class under the Scene.
  Landscape& InstallWeather(const ParamEntry& weatherClass) {
    Ref<SimulatedWeather> weather(new SimulatedWeather);
    // The configuration is read before the weather goes into the landscape, and the landscape
    // reaches the Scene last. LoadCoreData also loads the core models, so anything they depend on,
    // such as the global configuration or banked models, must be in place before this helper is
    // called.
    weather->LoadConfig(weatherClass);
    Landscape& landscape = NewLandscape();
    landscape.InstallWeather(weather);
    scene_->LoadCoreData(&engine_, &landscape, "", "");
    return landscape;
  }

  // The Scene gives its core models back before the bank's caches empty.
  void TearDown() override {
    scene_.reset();
    LandscapeFixture::TearDown();
  }

  ParamFile file_;
  // Declared before scene_, which is given its address; members are destroyed in reverse order, so
  // the engine outlives the Scene. The Scene is held by pointer so that it can be destroyed early,
  // as TearDown and one of the tests do.
  LightingEngine engine_;
  std::unique_ptr<Scene> scene_ = std::make_unique<Scene>(&engine_, SceneSettingsFiles{});
};

TEST_F(SceneLandscapeLightingTest, TheLightingTablesFeedTheSunAndMoon) {
  Install(R"(class LightingNew { class E { sunAngle = 0; sunOrMoon = 1; ambient[] = {0.2, 0.2, 0.2};
                                          diffuse[] = {0.4, 0.5, 0.6}; skyAroundSun[] = {0.9, 0, 0};
                                          sky[] = {0.1, 0.2, 0.3}; }; };)");
  // No date is set here: with a single entry in the table its values hold at any angle of the sun,
  // and they can be compared exactly.
  scene_->RecalculateLighting(1.0f);
  const SunMoon& state = scene_->MainLightState();
  EXPECT_EQ(state.SunOrMoon(), 1);
  EXPECT_EQ(state.DiffuseColor(), Color(0.4f, 0.5f, 0.6f, 1));
  EXPECT_EQ(state.AmbientColor(), Color(0.2f, 0.2f, 0.2f, 1));
  // The third colour is the sun's: the clear diffuse, at least the sky
  // around the sun.
  EXPECT_NEAR(state.ReflectionBright().r, 0.9f * 1.2f, 1e-6f);
  // The sky is the multiplier of both light colours (the sky textures are
  // white here).
  EXPECT_EQ(scene_->Lighting().sky, Color(0.1f, 0.2f, 0.3f, 1));
  // The green of the sky entry, 0.2, times the white sky colour's 1.
  EXPECT_NEAR(scene_->LightColor().g, 0.2f, 1e-6f);
  EXPECT_EQ(scene_->LightColor().a, 1.0f);
  EXPECT_EQ(engine_.luminanceCalls, 1);
}

TEST_F(SceneLandscapeLightingTest, AMoonlitEntryHandsTheMainLightToTheMoon) {
  Install(R"(class LightingNew { class E { sunOrMoon = 0; diffuse[] = {0.5, 0.5, 0.5}; }; };)");
  scene_->RecalculateLighting(1.0f);
  EXPECT_EQ(scene_->MainLightState().SunOrMoon(), 0);
  EXPECT_EQ(scene_->MainLightState().MainLightSource(), scene_->MainLightState().MoonDirection());
  EXPECT_EQ(scene_->MainLightShadowStrength(), 1.0f);
}

TEST_F(SceneLandscapeLightingTest, AScriptsDesiredLuminanceHoldsFromZeroUp) {
  Landscape& landscape =
      Install(R"(class LightingNew { class E { sunOrMoon = 1; desiredLuminanceCoef = 0.6; }; };)");
  // Zero is a real scripted value and is handed over as it is. Only a negative one means that the
  // script has no say, and then the configured 0.6 is used.
  const struct {
    float scripted;
    float handed;
  } cases[] = {{0.0f, 0.0f}, {0.3f, 0.3f}, {-1.0f, 0.6f}};
  for (const auto& c : cases) {
    // The coefficient reaches the engine only through the next RecalculateLighting, so each case
    // recalculates before it looks.
    landscape.ScriptCoefficients().desiredLuminanceCoef = c.scripted;
    scene_->RecalculateLighting(1.0f);
    EXPECT_FLOAT_EQ(engine_.desiredLuminance, c.handed) << c.scripted;
  }
}

TEST_F(SceneLandscapeLightingTest, NoCloudShadowWeightMeansNoCloudBlend) {
  Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  scene_->RecalculateLighting(0.0f);
  EXPECT_EQ(scene_->CloudBlend(), 0.0f);
}

TEST_F(SceneLandscapeLightingTest, TheSameLandscapeAgainOnlyResetsTheWeather) {
  Landscape& landscape = Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  landscape.GetWeather().SetOvercast(0.8f, 0.0f, 0.0f);
  // Loading the same landscape again keeps the pointer but clears the running weather: the
  // overcast of 0.8 set above falls back to 0. Whoever repeats this call loses the current
  // weather.
  scene_->LoadCoreData(&engine_, &landscape, "", "");
  EXPECT_EQ(scene_->GetLandscape(), &landscape);
  EXPECT_FLOAT_EQ(landscape.GetWeather().Overcast(), 0.0f);
}

TEST_F(SceneLandscapeLightingTest, TheLightAndItsColourFollowTheTimeOfDay) {
  const DateGuard guard;
  Install(R"(class LightingNew {
               class Low { sunAngle = 5; sunOrMoon = 1; diffuse[] = {0.6, 0.3, 0.1}; sky[] = {0.8, 0.4, 0.2}; };
               class High { sunAngle = 60; sunOrMoon = 1; diffuse[] = {1, 1, 1}; sky[] = {0.5, 0.6, 0.9}; }; };)");
  const auto [morningLight, morningColour] = LightAt(6.0f, 2001);
  const auto [noonLight, noonColour] = LightAt(12.0f, 2001);
  // The difference of two unit directions: a length above 0.1 means that the light turned by more
  // than about 6 degrees between the two hours.
  EXPECT_GT((morningLight - noonLight).Size(), 0.1f);
  EXPECT_NE(morningColour, noonColour);
  // One hand-over for each LightAt; Install itself hands over no colours.
  EXPECT_EQ(engine_.colourCalls, 2);
}

// The sample island's own weather, read from the configuration the sample
// ships (its older light tables, blended by overcast: no "LightingNew").
TEST_F(SceneLandscapeLightingTest, OnTheSampleIslandTheLightAndItsColourFollowTheTimeOfDay) {
  const DateGuard guard;
  const std::string text = vorn::test::WithoutLineComments(
      vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp"));
  ASSERT_FALSE(text.empty());
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file_.ParseStream(in), LSOK);
  const ParamEntryPtr weatherClass =
      file_.GetEntry("CfgWorlds").GetEntry("SampleIsland").GetEntry("Weather");
  // Tests that the entry exists before it is dereferenced, so a renamed class in the sample
  // configuration fails here with a clear message.
  ASSERT_TRUE(weatherClass && weatherClass->IsClass());
  const Landscape& landscape = InstallWeather(*weatherClass);
  // Makes sure that the older tables are the ones under test; otherwise this would only repeat the
  // previous test with other numbers.
  ASSERT_FALSE(landscape.UseLightingNew());

  const auto [morningLight, morningColour] = LightAt(6.0f, 2026);
  const auto [noonLight, noonColour] = LightAt(12.0f, 2026);
  EXPECT_GT((morningLight - noonLight).Size(), 0.1f);
  EXPECT_LT(noonLight.y, morningLight.y);
  EXPECT_NE(morningColour, noonColour);
}

TEST_F(SceneLandscapeLightingTest, TheCoreModelsLoadOnceWithTheDefaultGizmo) {
  // Has to exist before Install, whose LoadCoreData reads the class for the names of the core
  // models. The array given for craterBullet is deliberately not a name, and the gizmo is left out
  // so that its default path is used.
  const vorn::test::GlobalConfigText config(
      R"(class CfgCoreData { craterShell = "core\shell.p3d"; craterBullet[] = {1, 2}; };)");
  Landscape& landscape = Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  LODShape* const shell = scene_->Model(CoreModel::CraterShell);
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(scene_->Model(CoreModel::CraterBullet), nullptr)
      << "a value that is no name gives the empty model";
  ASSERT_NE(scene_->Model(CoreModel::GizmoModel), nullptr);
  EXPECT_STREQ(scene_->Model(CoreModel::GizmoModel)->name.CStr(), "core\\default\\default.p3d");
  scene_->LoadCoreData(&engine_, &landscape, "", "");
  // The same pointer after a second load shows that the models are kept, not loaded anew.
  EXPECT_EQ(scene_->Model(CoreModel::CraterShell), shell);
}

TEST_F(SceneLandscapeLightingTest, AnObjectsShadowVolumeReachesTheGroundThroughTheScene) {
  const DateGuard guard;
  Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  const Vector3 light = LightAt(12.0f, 2026).first;
  ASSERT_LT(light.y, -0.2f) << "the noon sun shines down";
  const std::array<Vector3, 2> box{Vector3{-1, 0, -1}, Vector3{1, 2, 1}};
  Matrix4 placed;
  placed.SetIdentity();
  placed.position = {50, 20, 50};
  const float reach = scene_->ShadowVolumeGroundDistance(box[0], box[1], placed, 0.0f);
  EXPECT_GT(reach, 0.0f) << "the ground lies below the object";
  // Asks through the interface that objects use, with the same box and placement. Equal results
  // show that the call ends up in this Scene.
  EXPECT_FLOAT_EQ(CurrentObjectScene().ShadowVolumeGroundDistance(box, placed), reach)
      << "objects drawing shadow volumes ask the Scene";
  // Destroying the Scene must also take it out of the current object scene, or the next call would
  // reach a dead object. The reset in TearDown then finds a null pointer, which does nothing.
  scene_.reset();
  EXPECT_EQ(CurrentObjectScene().ShadowVolumeGroundDistance(box, placed), 0.0f)
      << "gone with the Scene";
}

TEST_F(SceneLandscapeLightingTest, AShadowVolumesReachFollowsTheCornersAndTheLightsSide) {
  const DateGuard guard;
  Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  // LightAt is called here for its effect too: it sets noon, and the distances below depend on
  // that light.
  ASSERT_LT(LightAt(12.0f, 2026).first.y, -0.2f);
  // Sunk 5 m into the ground: only an upright one may skip its bottom.
  const Vector3 minimum{-1, -5, -1};
  const Vector3 maximum{1, 2, 1};
  Matrix4 upright;
  upright.SetIdentity();
  upright.position = {50, 0, 50};
  Matrix4 tilted = upright;
  // A tilt of 0.2 radians, about 11 degrees, is enough to make the Scene take all corners into
  // account.
  tilted.orientation.SetRotationX(0.2f);
  const float fromTop = scene_->ShadowVolumeGroundDistance(minimum, maximum, upright, 0.0f);
  const float fromAll = scene_->ShadowVolumeGroundDistance(minimum, maximum, tilted, 0.0f);
  EXPECT_GT(fromTop, 0.0f);
  // The bound follows from the light: it drops more than 0.2 m for each metre travelled, so from 2
  // m up it meets the ground in less than 2 / 0.2 = 10 m.
  EXPECT_LT(fromTop, 10.0f) << "from the top corners, 2 m above the ground";
  EXPECT_GT(fromAll, fromTop) << "the sunk bottom corners walk on";
  // Midnight: the sun's light comes from below the horizon.
  LightAt(0.0f, 2026);
  ASSERT_GT(scene_->MainLightState().MainLightSource().y, 0.0f);
  EXPECT_EQ(scene_->ShadowVolumeGroundDistance(minimum, maximum, upright, 0.0f), 0.0f);
  // The last argument does not count when the light comes from below: even with 3 the distance
  // stays 0.
  EXPECT_EQ(scene_->ShadowVolumeGroundDistance(minimum, maximum, tilted, 3.0f), 0.0f);
}

// A one-box model entered in the bank under the name, as if read from its file.
Ref<LODShape> BankedBox(const char* name) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "texture": "glow.paa", "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1]}]}]})",
      name, error);
  EXPECT_TRUE(model) << error;
  if (!model) return model;
  // The name is set before the model is added, so that a later request for this path finds this
  // very object and no file is read. The light model test relies on that when it compares
  // pointers.
  model->bankName = InternedString(name);
  model->bankFlags = 0;
  GShapeBank().Names().Add(model.Get());
  return model;
}

TEST_F(SceneLandscapeLightingTest, TheLightModelsGlowFullyOrFaintlyByTheirKind) {
  // Both models must be in the bank before Install, because loading the core data asks for them by
  // the paths in the configuration below.
  const Ref<LODShape> cone = BankedBox("core\\cone.p3d");
  const Ref<LODShape> ball = BankedBox("core\\ball.p3d");
  ASSERT_TRUE(cone && ball);
  const vorn::test::GlobalConfigText config(R"(class CfgCoreData { craterShell = "core\shell.p3d";
      cobraLight = "core\cone.p3d"; sphereLight = "core\ball.p3d"; };)");
  Install(R"(class LightingNew { class E { sunOrMoon = 1; }; };)");
  const struct {
    CoreModel which;
    const LODShape* model;
    float glow;
  } cases[] = {{CoreModel::CobraLight, cone.Get(), 0.005f},
               {CoreModel::SphereLight, ball.Get(), 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glow);
    ASSERT_EQ(scene_->Model(c.which), c.model);
    const TexMaterial* const material = c.model->LevelShape(0)->Sections()[0].material.Get();
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->emmisive.r, c.glow);
    // Compares against the whole mask, so every one of its bits has to be set; a plain non-zero
    // test would accept a single one. Other bits may be set as well.
    EXPECT_EQ(c.model->special & 0x8028C930u, 0x8028C930u);
  }
}

TEST(SceneCoreDataTest, ADecalsFacesAreMarkedAndItStopsAnimating) {
  std::string error;
  const Ref<LODShape> decal = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
                                                     "texture": "decal.paa"}]}]})",
      "decal.p3d", error);
  ASSERT_NE(decal, nullptr) << error;
  // Set to something other than 0, so that the reset by PrepareDecalShape can be seen.
  decal->animationType = 1;
  Scene scene(nullptr, {});
  scene.PrepareDecalShape(decal.Get());
  EXPECT_EQ(decal->animationType, 0);
  Shape* const level = decal->LevelShape(0);
  ASSERT_NE(level, nullptr);
  // Without a section the loop below would check nothing and still pass.
  ASSERT_GT(level->Sections().Size(), 0);
  for (const ShapeSection& section : level->Sections()) EXPECT_NE(section.special & 256u, 0u);
}

TEST(SceneCoreDataTest, WithoutASkyTextureBothSkyColoursAreWhite) {
  LightingEngine engine;
  Scene scene(&engine, {});
  // Colours other than white, so that the white found afterwards must come from LoadCoreData.
  scene.SetSkyColors(Color(1, 0, 0, 1), Color(0, 1, 0, 1));
  scene.LoadCoreData(&engine, nullptr, "", "");
  EXPECT_EQ(scene.SkyColor(), kWhite);
  EXPECT_EQ(scene.SkyTopColor(), kWhite);
}

TEST(SceneLightsTest, AFlashStaysListedWhileItLives) {
  Scene scene(nullptr, {});
  {
    SceneThunderboltLight flashes;
    // The flash owns its place in both light lists: it enters them when made and leaves them when
    // destroyed at the end of the block. The raw light pointer taken below is therefore valid only
    // inside the block.
    std::unique_ptr<ThunderboltLightPoint> flash =
        flashes.Make(Vector3(1, 2, 3), Color(1, 1, 2, 1), Color(0.5f, 0.5f, 1, 1), 1000);
    ASSERT_EQ(scene.Lights().Alive().size(), 1u);
    ASSERT_EQ(scene.SecondaryLights().Alive().size(), 1u);
    const auto* light = static_cast<const LightPoint*>(scene.Lights().Alive()[0]);
    EXPECT_EQ(light->Frame().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(light->BrightnessFactor(), 1000);
    // Recolouring through the handle changes the listed light itself, so no second registration is
    // needed.
    flash->SetColors(Color(0.5f, 0.5f, 1, 1), Color(0, 0, 0, 1));
    EXPECT_EQ(light->Diffuse(), Color(0.5f, 0.5f, 1, 1));
  }
  EXPECT_TRUE(scene.Lights().Alive().empty());
  EXPECT_TRUE(scene.SecondaryLights().Alive().empty());
}

}  // namespace

namespace {

// At the application's end the road types are let go.
TEST(SceneCachesTest, TheReleaseAtTheEndEmptiesTheRoadTypes) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "quads": [{"corners": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1]]}]}]})",
      "roads\\piece.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  // The road types are shared by the whole process, so leftovers from other tests are cleared
  // before counting. Find adds a type for a model it does not know, which gives the one entry that
  // the release has to remove.
  TheRoadTypes().Clear();
  TheRoadTypes().Find(*model);
  ASSERT_EQ(TheRoadTypes().Size(), 1u);
  ReleaseSceneCaches();
  EXPECT_EQ(TheRoadTypes().Size(), 0u);
}

}  // namespace
