// The Scene as the World makes it: its defaults without profile or -cfg
// file, the view settings read from them and written back, the settings'
// setters and derived values, light slots, frame lists and the size and
// range tests of drawing.

#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "engine/null_engine/engine_dummy.h"
#include "entities/lights/light_point.h"
#include "objects/object_variants.h"
#include "scene/video_presets.h"
#include "tests/support/temp_dir.h"
#include "world/game_globals.h"

namespace {

using vorn::test::TempDir;

// The game globals' view values as a test found them.
class SceneTest : public ::testing::Test {
 protected:
  // A test's Scene is a local of its body and is gone before this runs, so it can't change the
  // restored values afterwards.
  ~SceneTest() override { TheGameGlobals().visibility = saved_; }

  EngineDummy engine_;

 private:
  VisibilitySettings saved_ = TheGameGlobals().visibility;
};

// Presets a test gives, installed while it lives.
class FixedPresets final : public VideoPresets {
 public:
  // The list is stored before the object installs itself, so a reader finds it filled. The
  // previous presets are kept and put back by the destructor, which means that nested instances
  // must end in reverse order of creation.
  explicit FixedPresets(std::vector<VideoPreset> presets) : presets_(std::move(presets)) {
    previous_ = InstallVideoPresets(this);
  }
  ~FixedPresets() override { InstallVideoPresets(previous_); }
  std::vector<VideoPreset> OverallSettings() const override { return presets_; }

 private:
  std::vector<VideoPreset> presets_;
  const VideoPresets* previous_ = nullptr;
};

// An object of a fixed visible size.
class SizedObject final : public ObjectColored {
 public:
  // The object has no shape. Its size is answered from the given number whatever the visual state,
  // so a range test depends on that number and the distance alone.
  explicit SizedObject(float size) : ObjectColored(nullptr, CreationRecord{-1, 0}), size_(size) {}
  float VisibleSize(const ObjectVisualState&) const override { return size_; }

 private:
  float size_;
};

TEST_F(SceneTest, WithoutProfileOrCfgFileTheSceneHasItsDefaultsAndWritesNothing) {
  TempDir dir;
  // Neither file is created in the temporary folder, so both reads fail and the built-in values
  // remain.
  const SceneSettingsFiles files{dir.File("absent.profile").string(),
                                 dir.File("absent.cfg").string()};
  {
    const Scene scene(&engine_, files);
    EXPECT_EQ(scene.ViewDistance(), 900.0f);
    EXPECT_EQ(scene.TerrainGrid(), 12.5f);
    EXPECT_EQ(scene.ShadowZDistance(), 250.0f);
    EXPECT_EQ(scene.SceneComplexity(), 300000.0f);
    // The view distance's setter leaves the object distance to the World.
    EXPECT_EQ(scene.GetPreferredObjectViewDistance(), -1.0f);
    EXPECT_EQ(scene.ScreenArea(), 19200.0f) << "the server engine's 160 x 120";
    EXPECT_EQ(scene.FogVisibilityApplied(), 900.0f);
    EXPECT_EQ(GScene(), &scene);
    EXPECT_EQ(&TheSceneLights(), &scene);
  }
  // The inner block has ended, so the Scene is destroyed. The global pointer must be cleared with
  // it, and by now a profile would exist if the Scene had written one.
  EXPECT_EQ(GScene(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(files.profile));
}

TEST_F(SceneTest, TheProfilesViewSettingsAreReadAndWrittenBack) {
  TempDir dir;
  const std::string profile =
      dir.Write(
             "player.profile",
             "viewDistance=1200;\r\nshadowQuality=4;\r\nterrainGrid=150;\r\nidentity=\"kept\";\r\n")
          .string();
  {
    Scene scene(&engine_, {profile, ""});
    EXPECT_EQ(scene.ViewDistance(), 1200.0f);
    EXPECT_EQ(scene.ShadowQuality(), 4);
    // The profile's 150 is above the upper bound, so reading limits it to 100, and the limited
    // value is also what gets written back.
    EXPECT_EQ(scene.TerrainGrid(), 100.0f);
    EXPECT_EQ(scene.ShadowZDistance(), 250.0f) << "a profile without it sets 250";
    // The fraction is cut and not rounded, so 7.9 is found as 7 in the file.
    scene.SetShadingQuality(7.9f);
  }
  ParamFile written;
  // The file is parsed after the Scene's block has closed, so anything written by a setter or at
  // destruction is on disk.
  ASSERT_EQ(written.Parse(profile.c_str()), LSOK);
  EXPECT_EQ(written.FindEntry("viewDistance")->GetFloat(), 1200.0f);
  EXPECT_EQ(written.FindEntry("shadingQuality")->GetInt(), 7);
  EXPECT_EQ(written.FindEntry("terrainGrid")->GetFloat(), 100.0f);
  for (const char* key :
       {"sceneComplexity", "shadowQuality", "shadowZDistance", "preferredObjectViewDistance"}) {
    EXPECT_TRUE(written.FindEntry(key)) << key;
  }
  // This entry is no view setting. Saving must keep the rest of the player's profile, so the file
  // can't simply be rebuilt from the Scene's own values.
  EXPECT_EQ(std::string(written.FindEntry("identity")->GetValueString().CStr()), "kept");
}

TEST_F(SceneTest, AnUnreadableProfileIsNeverReplaced) {
  TempDir dir;
  // The first entry is well formed and the class after it is not. Writing back what could be read
  // would lose the rest, so the file must stay byte for byte the same.
  const std::string text = "viewDistance=1200;\r\nclass {";
  const std::string profile = dir.Write("broken.profile", text).string();
  { const Scene scene(&engine_, {profile, ""}); }
  EXPECT_EQ(TempDir::Read(profile), text);
}

TEST_F(SceneTest, TheSettersKeepTheirBounds) {
  Scene scene(&engine_, {});
  // The wish for 5000 m is cut to the view distance, which is 900 m in a Scene without files.
  scene.SetPreferredObjectViewDistance(5000.0f, false);
  EXPECT_EQ(scene.GetPreferredObjectViewDistance(), scene.ViewDistance());
  scene.SetPreferredObjectViewDistance(300.0f, false);
  // Setting the view distance throws away the 300 m chosen just before. A caller who wants both
  // must set the object distance second.
  scene.SetViewDistance(2000.0f);
  EXPECT_EQ(scene.GetPreferredObjectViewDistance(), -1.0f);
  // The grid is kept between 0.5 and 100: 0.2 is raised, 150 is lowered and 25 passes unchanged.
  const struct {
    float grid;
    float stored;
  } grids[] = {{0.2f, 0.5f}, {150.0f, 100.0f}, {25.0f, 25.0f}};
  for (const auto& c : grids) {
    scene.SetTerrainGrid(c.grid);
    EXPECT_EQ(scene.TerrainGrid(), c.stored) << c.grid;
  }
  EXPECT_EQ(scene.SetShadowZDistance(5000.0f), 2000.0f);
  EXPECT_EQ(TheGameGlobals().visibility.shadowDistance, 2000.0f);
  // The setter's result and the global differ at the low end: 0.5 is returned as it is, while the
  // distance used for drawing is raised to 1.
  EXPECT_EQ(scene.SetShadowZDistance(0.5f), 0.5f) << "no lower bound on the stored value";
  EXPECT_EQ(TheGameGlobals().visibility.shadowDistance, 1.0f);
}

TEST_F(SceneTest, TheComplexityGivesTheDistanceFactors) {
  Scene scene(&engine_, {});
  scene.SetSceneComplexity(1000000.0f);
  EXPECT_NEAR(scene.LodFarFactor(), 2.33f, 0.01f);
  EXPECT_NEAR(scene.LodMidFactor(), 1.11f, 0.01f);
  EXPECT_EQ(scene.LodNearFactor(), 1.0f);
  // The factors are worked out again at each call. A smaller face budget gives larger ones, and
  // the near factor leaves 1 as well.
  scene.SetSceneComplexity(300000.0f);
  EXPECT_NEAR(scene.LodFarFactor(), 5.89f, 0.01f);
  EXPECT_NEAR(scene.LodMidFactor(), 2.14f, 0.01f);
  EXPECT_NEAR(scene.LodNearFactor(), 1.83f, 0.01f);
}

TEST_F(SceneTest, TheDeviceScoreChoosesTheQualityPreset) {
  // The numbers of a preset are, in order, the view distance, object distance, shadow distance,
  // complexity and terrain grid, as the checks at the end of this test show for the third one.
  const FixedPresets presets({{1000, 500, 50, 200000, 25},
                              {1500, 800, 80, 400000, 12.5f},
                              {2500, 1200, 120, 600000, 6.25f},
                              {3000, 1500, 150, 800000, 3.125f},
                              {4000, 2000, 200, 900000, 3.125f}});
  Scene scene(&engine_, {});
  // Scores of 0 and below take the first preset, 512 and 767 share the third, and 1024 takes the
  // fifth. A score of 100000 stays on the fifth, so a high score can't run past the list.
  const struct {
    int32_t score;
    float view;
    int32_t shading;
  } cases[] = {{512, 2500, 7}, {-1, 1000, 0},    {0, 1000, 0},
               {767, 2500, 7}, {1024, 4000, 10}, {100000, 4000, 10}};
  for (const auto& c : cases) {
    scene.ApplyQualityPreset(c.score);
    EXPECT_EQ(scene.ViewDistance(), c.view) << c.score;
    EXPECT_EQ(scene.ShadingQuality(), c.shading) << c.score;
  }
  // The loop ended on the highest score, so the third preset is applied again before its other
  // values are checked.
  scene.ApplyQualityPreset(512);
  EXPECT_EQ(scene.SceneComplexity(), 600000.0f);
  EXPECT_EQ(scene.TerrainGrid(), 6.25f);
  EXPECT_EQ(scene.ShadowZDistance(), 120.0f);
  // SetViewDistance alone would leave -1 here, so the preset's object distance has to be stored
  // after its view distance.
  EXPECT_EQ(scene.GetPreferredObjectViewDistance(), 1200.0f);
}

TEST_F(SceneTest, WithoutPresetsTheDefaultsHold) {
  Scene scene(&engine_, {});
  // Moving away from 900 first shows that the defaults are really applied and not just left
  // standing. The shadow distance becomes 100 here, unlike the 250 of a new Scene.
  scene.SetViewDistance(3000.0f);
  scene.ApplyQualityPreset(512);
  EXPECT_EQ(scene.ViewDistance(), 900.0f);
  EXPECT_EQ(scene.ShadowZDistance(), 100.0f);
  EXPECT_EQ(scene.SceneComplexity(), 300000.0f);
}

TEST_F(SceneTest, ADestroyedLightsSlotIsTakenByTheNext) {
  Scene scene(&engine_, {});
  Ref<LightPoint> first(new LightPoint(kWhite, kWhite));
  Ref<LightPoint> second(new LightPoint(kWhite, kWhite));
  scene.AddLight(*first);
  scene.AddLight(*second);
  // Adding a light does not keep it alive. Dropping this reference destroys it and frees its slot,
  // so the third light leaves the count at two.
  first = nullptr;
  Ref<LightPoint> third(new LightPoint(kWhite, kWhite));
  scene.AddLight(*third);
  EXPECT_EQ(scene.Lights().Slots(), 2u);
  EXPECT_EQ(scene.Lights().Alive().size(), 2u);
  scene.AddLight(*third);
  EXPECT_EQ(scene.Lights().Slots(), 3u) << "the same light twice takes two slots";
  scene.AddLightSecondary(*second);
  // One call empties both the main and the secondary list.
  scene.ClearLights();
  EXPECT_EQ(scene.Lights().Slots(), 0u);
  EXPECT_EQ(scene.SecondaryLights().Slots(), 0u);
}

TEST_F(SceneTest, AFrameThatDrawsNothingLeavesNoObjectListed) {
  Scene scene(&engine_, {});
  Ref<SizedObject> object(new SizedObject(1.0f));
  scene.AddDrawObject(*object);
  scene.AddDiagnosticObject(*object);
  EXPECT_TRUE(scene.IsDrawListed(*object));
  // Clearing the frame lists must also undo the mark by which the object counts as listed, or it
  // would look listed in the next frame.
  scene.ClearFrameLists();
  EXPECT_FALSE(scene.IsDrawListed(*object));
  EXPECT_EQ(scene.DiagnosticObjectCount(), 0u);
}

TEST_F(SceneTest, OnlyObjectsLargeEnoughOnScreenCount) {
  Scene scene(&engine_, {});
  // The first argument is a squared distance, so these are 1, 10 and 1000 m. With a size of zero
  // the distance makes no difference.
  for (const float distance2 : {1.0f, 100.0f, 1.0e6f})
    EXPECT_FALSE(scene.IsLargeOnScreen(distance2, 0.0f));
  EXPECT_TRUE(scene.IsLargeOnScreen(100.0f, 1.0e6f));
}

TEST_F(SceneTest, TheObjectRangeIsInclusiveAndThenTheSizeDecides) {
  Scene scene(&engine_, {});
  scene.SetCameraTransform(kIdentityMatrix4, Vector3());
  // With the camera at the origin, a position's length is its distance, so these tests sit right
  // at the 100 m limit.
  TheGameGlobals().visibility.objectViewDistances.fill(100.0f);
  // s = 19200 with tangents 1: the measure is a * 19200 / d2.
  const Ref<SizedObject> large(new SizedObject(10000.0f));
  // At 100 m the squared distance is 10000, so the large object measures 10000 * 19200 / 10000 =
  // 19200 and this one 1.92, which is too small.
  const Ref<SizedObject> small(new SizedObject(1.0f));
  EXPECT_TRUE(scene.IsInObjectRange(*large, Vector3(100.0f, 0.0f, 0.0f))) << "exactly at the range";
  EXPECT_FALSE(scene.IsInObjectRange(*large, Vector3(100.01f, 0.0f, 0.0f)));
  EXPECT_FALSE(scene.IsInObjectRange(*small, Vector3(100.0f, 0.0f, 0.0f)));
}

TEST_F(SceneTest, ASmallVisibilityChangeRecomputesNothing) {
  Scene scene(&engine_, {});
  TheGameGlobals().visibility.wantedViewDistance = 5000.0f;
  // A change of 2.9 from the applied 900 is stored but not applied, while the later change of
  // exactly 3 is.
  scene.SetFogVisibility(902.9f, 902.9f);
  EXPECT_EQ(scene.FogVisibility(), 902.9f);
  EXPECT_EQ(scene.FogVisibilityApplied(), 900.0f);
  scene.SetFogVisibility(903.0f, 903.0f);
  EXPECT_EQ(scene.FogVisibilityApplied(), 903.0f);
  // Without a World the fog follows at once.
  scene.UpdateFog();
  // The view distance ends up 20 m past the fog's 903 m, well below the wanted 5000 m.
  EXPECT_EQ(TheGameGlobals().visibility.currentViewDistance, 923.0f);
  EXPECT_EQ(scene.FogMaxRange(), 903.0f);
}

TEST(SceneFogTest, TheHorizonOfShortAndLongVisibilities) {
  // The short view's -3.218876 is ln 0.04, and its fog starts at half the range. At 20000 m the
  // numerator is -0.8 and the start moves to nine tenths of the range.
  const HorizonParams shortView = HorizonParamsFor(150.0f, {});
  EXPECT_FLOAT_EQ(shortView.coef, -3.218876f / 150.0f);
  EXPECT_FLOAT_EQ(shortView.start, 75.0f);
  EXPECT_FLOAT_EQ(shortView.end, 150.0f);
  const HorizonParams longView = HorizonParamsFor(20000.0f, {});
  EXPECT_FLOAT_EQ(longView.coef, -0.8f / 20000.0f);
  EXPECT_FLOAT_EQ(longView.start, 18000.0f);
  EXPECT_FLOAT_EQ(longView.end, 20000.0f);
  // A default haze distance thins the fog of longer views.
  EXPECT_FLOAT_EQ(HorizonParamsFor(20000.0f, {10000.0f, -1.0f, -1.0f}).coef,
                  -0.8f / 20000.0f * 0.5f);
  // Here 0.5 replaces the value inside the logarithm and 2 stretches the 1000 m to 2000 m. The -1
  // leaves the haze distance unset. In the case above, 10000 / 20000 gives the factor 0.5.
  EXPECT_FLOAT_EQ(HorizonParamsFor(1000.0f, {-1.0f, 0.5f, 2.0f}).coef, std::log(0.5f) / 2000.0f);
}

TEST(SceneFogTest, ATablesLastEntryIsFullFog) {
  FogTable table;
  // The function returns a quarter for every distance, which is 64 on the table's scale up to 255.
  // The last entry ignores the function and stays full.
  table.Build(100.0f, 1000.0f, 0.0f, [](float, float, float, float) { return 0.25f; });
  EXPECT_EQ(table.Entry(0), 64);
  EXPECT_EQ(table.Entry(254), 64);
  EXPECT_EQ(table.Entry(255), 255);
  FogTable fog;
  fog.Build(100.0f, 1000.0f, -0.001f);
  EXPECT_EQ(fog.Lookup(0.0f), 0);
  EXPECT_EQ(fog.Lookup(1.0e9f), 255);
  // Lookup takes a squared distance, so these are 500 m and 900 m, both inside the table's range
  // of 100 to 1000 m.
  EXPECT_LT(fog.Lookup(500.0f * 500.0f), fog.Lookup(900.0f * 900.0f));
}

}  // namespace
