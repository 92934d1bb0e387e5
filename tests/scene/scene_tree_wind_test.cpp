// Tree models drawn at several levels in one frame sway in step: the wind
// state of the lowest used level's trunk material reaches the trunk
// materials of the model's other ready levels, and the frame's marks go.

#include "scene/scene_tree_wind.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/null_engine/engine_dummy.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "scene/scene.h"
#include "tests/models/level_builder.h"
#include "world/game_globals.h"

namespace scene_tree_wind_test {

constexpr uint32_t kTrunk = 0x40000;

// Sections flagged kTrunk are trunks; each keeps the state last written.
class RecordingTrunks final : public TrunkWindMaterials {
 public:
  // A plain section returns false and leaves the output untouched. A trunk with no recorded state
  // gets a zeroed one, since the map's index operator inserts it.
  bool Read(const ShapeSection& section, TreeWindState& out) const override {
    if ((section.special & kTrunk) == 0) return false;
    out = states[&section];
    return true;
  }
  void Write(const ShapeSection& section, const TreeWindState& state) const override {
    if ((section.special & kTrunk) != 0) states[&section] = state;
  }
  // The map is mutable because both overrides are const and still change it. Its keys are section
  // addresses, so the model must live as long as its states are looked up.
  mutable std::map<const ShapeSection*, TreeWindState> states;
};

// A level per entry: whether it has a trunk section (after a plain one).
Ref<LODShape> TreeModel(const std::vector<bool>& trunks) {
  // Section 0 of each level is plain and section 1, where present, is the trunk, an order on which
  // Trunk relies. The levels get the resolutions 1, 2, 3 and so on, and the special levels are
  // searched once all have been added.
  Ref<LODShape> model = new LODShape;
  for (size_t i = 0; i < trunks.size(); ++i) {
    Ref<Shape> level = new Shape;
    models_test::LevelBuilder build(*level);
    build.UpwardTriangle();
    build.Close(models_test::Surface(nullptr), true);
    if (trunks[i]) {
      build.UpwardTriangle();
      build.Close(models_test::Surface(nullptr, nullptr, kTrunk), true);
    }
    model->AddLevel(level.Get(), static_cast<float>(i + 1));
  }
  model->FindSpecialLevels();
  return model;
}

// The level must have been built with a trunk, otherwise index 1 is past the end of its sections.
const ShapeSection& Trunk(const LODShape& model, int32_t level) {
  return model.LevelShape(level)->Sections()[1];
}

void Give(RecordingTrunks& trunks, const LODShape& model, int32_t level, float value) {
  // The three fields get different values, so a copy that misses one shows up: 11 is stored as 11,
  // 22 and a count of 11.
  trunks.states[&Trunk(model, level)] = {value, value * 2.0f, static_cast<int32_t>(value)};
}

float First(RecordingTrunks& trunks, const LODShape& model, int32_t level) {
  return trunks.states[&Trunk(model, level)].first;
}

TEST(TreeWindTest, TheLowestUsedLevelsTrunkStateReachesEveryOtherReadyLevel) {
  const Ref<LODShape> model = TreeModel({true, true, true});
  RecordingTrunks trunks;
  for (int32_t level = 0; level < 3; ++level) Give(trunks, *model, level, 10.0f + level);
  // Bits 1 and 2 mark levels 1 and 2 as used, so level 1 with its 11 is the source. Level 0 is
  // lower but unused, so its 10 is overwritten.
  SynchronizeModelTreeWind(*model, 0b110, trunks);
  EXPECT_EQ(First(trunks, *model, 0), 11.0f) << "an unused ready level follows too";
  EXPECT_EQ(First(trunks, *model, 1), 11.0f);
  EXPECT_EQ(First(trunks, *model, 2), 11.0f);
  EXPECT_EQ(trunks.states[&Trunk(*model, 2)].count, 11);
  EXPECT_EQ(trunks.states[&Trunk(*model, 2)].second, 22.0f);
  EXPECT_EQ(model->LevelShape(0)->Sections()[0].special & kTrunk, 0u);
}

TEST(TreeWindTest, ALowestUsedLevelWithoutATrunkLeavesTheSourceToTheNextUsedOne) {
  const Ref<LODShape> model = TreeModel({false, true, true});
  RecordingTrunks trunks;
  Give(trunks, *model, 1, 5.0f);
  Give(trunks, *model, 2, 7.0f);
  // Levels 0 and 1 are used, and level 0 has no trunk to read. Level 1 becomes the source and its
  // 5 replaces the 7 of level 2, although that level is unused.
  SynchronizeModelTreeWind(*model, 0b011, trunks);
  EXPECT_EQ(First(trunks, *model, 2), 5.0f);
}

TEST(TreeWindTest, ASingleUsedLevelCopiesNothing) {
  const Ref<LODShape> model = TreeModel({true, true});
  RecordingTrunks trunks;
  Give(trunks, *model, 0, 1.0f);
  Give(trunks, *model, 1, 2.0f);
  // One used level has no other drawn level to keep in step with, so even the ready level 0 is
  // left alone. An empty mask does nothing either.
  SynchronizeModelTreeWind(*model, 0b10, trunks);
  SynchronizeModelTreeWind(*model, 0, trunks);
  EXPECT_EQ(First(trunks, *model, 0), 1.0f);
  EXPECT_EQ(First(trunks, *model, 1), 2.0f);
}

TEST(TreeWindTest, ALevelNotReadyIsNeitherSourceNorTarget) {
  const Ref<LODShape> model = TreeModel({true, true, true});
  RecordingTrunks trunks;
  for (int32_t level = 0; level < 3; ++level) Give(trunks, *model, level, 10.0f + level);
  // Its geometry evicted: not ready without loading.
  model->LevelShape(0)->SetData(nullptr);
  ASSERT_FALSE(model->IsLevelReady(0));
  // Level 0 is the lowest used level but can't serve as the source, so level 1 passes its 11 to
  // level 2. Level 0 keeps its 10 because it isn't written to either.
  SynchronizeModelTreeWind(*model, 0b011, trunks);
  EXPECT_EQ(First(trunks, *model, 0), 10.0f);
  EXPECT_EQ(First(trunks, *model, 2), 11.0f);
}

// An engine whose screen size a test sets.
class SizedEngine final : public EngineDummy {
 public:
  // The size is read from public fields, so a test can change the screen while a Scene is using
  // the engine.
  int32_t Width() const override { return width; }
  int32_t Height() const override { return height; }
  int32_t width = 160;
  int32_t height = 120;
};

class SceneTreeWindTest : public ::testing::Test {
 protected:
  ~SceneTreeWindTest() override { TheGameGlobals().visibility = saved_; }
  SizedEngine engine_;

 private:
  VisibilitySettings saved_ = TheGameGlobals().visibility;
};

TEST_F(SceneTreeWindTest, TheFrameSynchronisesTheMarkedModelsThenForgetsThemAndRereadsTheScreen) {
  Scene scene(&engine_, {});
  const Ref<LODShape> model = TreeModel({true, true});
  RecordingTrunks trunks;
  Give(trunks, *model, 0, 3.0f);
  Give(trunks, *model, 1, 4.0f);
  scene.SetTrunkWindMaterials(&trunks);
  // The higher level is marked first on purpose: the source is the lowest marked level and not the
  // first one marked, so the 3 of level 0 wins.
  scene.MarkTreeLevelUsed(*model, 1);
  scene.MarkTreeLevelUsed(*model, 0);
  // The model has two levels, so 40 is out of range. The mark must be harmless, and the count
  // stays at one because it counts models and not marks.
  scene.MarkTreeLevelUsed(*model, 40);
  EXPECT_EQ(scene.TreeWindModelCount(), 1u);
  engine_.width = 800;
  engine_.height = 600;
  // The factor is taken after the engine's size has changed but before the Scene reads it, so it
  // still belongs to the old screen.
  const float pixelArea = scene.GetCamera().PixelAreaFactor();
  scene.SynchronizeTreeWind(false);
  EXPECT_EQ(First(trunks, *model, 1), 3.0f);
  EXPECT_EQ(scene.TreeWindModelCount(), 0u);
  EXPECT_EQ(scene.ScreenArea(), 480000.0f);
  EXPECT_EQ(scene.GetCamera().PixelAreaFactor(), pixelArea)
      << "the camera is adjusted only when asked";
  // The marks are already gone, so this second call copies no wind state and differs from the
  // first by adjusting the camera.
  scene.SynchronizeTreeWind(true);
  EXPECT_NE(scene.GetCamera().PixelAreaFactor(), pixelArea);
}

TEST_F(SceneTreeWindTest, WithoutTrunkMaterialsTheMarksAreOnlyCleared) {
  Scene scene(&engine_, {});
  const Ref<LODShape> model = TreeModel({true, true});
  scene.MarkTreeLevelUsed(*model, 0);
  scene.MarkTreeLevelUsed(*model, 1);
  // No materials were set on this Scene, so there is nothing to read or write. The marks must
  // still go, or they would pile up from frame to frame.
  scene.SynchronizeTreeWind(false);
  EXPECT_EQ(scene.TreeWindModelCount(), 0u);
}

}  // namespace scene_tree_wind_test
