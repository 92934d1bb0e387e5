// The frame's face budget as a level-of-detail factor, what the terrain
// costs of it, and the levels the frame's slot bins get by it.

#include "scene/scene_complexity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/null_engine/engine_dummy.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "scene/draw_passes.h"
#include "scene/draw_slots.h"
#include "scene/scene.h"
#include "tests/models/level_builder.h"
#include "world/game_globals.h"

namespace scene_complexity_test {

// The factor rises linearly with the scene's face count between the two ends, and the far factor
// sets where it starts. With 600,000 faces and a far factor of 0.5 the low end is 0.1 / 0.5 = 0.2,
// and half of the remaining 0.1 on top gives 0.25.
TEST(SceneComplexityTest, TheFactorRunsFromTheLowOneAt200000FacesTo03At1000000) {
  struct Case {
    float complexity;
    float farFactor;
    float factor;
  };
  const Case cases[] = {
      {200'000.0f, 4.0f, 0.03f},   // 0.1 / 4 is below the floor
      {50'000.0f, 4.0f, 0.03f},    //
      {1'000'000.0f, 4.0f, 0.3f},  //
      {5'000'000.0f, 4.0f, 0.3f},  //
      {600'000.0f, 4.0f, 0.165f},  // the midpoint
      {600'000.0f, 0.5f, 0.25f},   // a low factor of 0.2
      {600'000.0f, 0.0f, 0.3f},    // no far factor: never below 0.3
      {600'000.0f, 0.25f, 0.3f},   // 0.4 is cut to 0.3
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ComplexityLodFactor(c.complexity, c.farFactor), c.factor, 1e-6f)
        << c.complexity << " " << c.farFactor;
  }
}

TEST(SceneComplexityTest, TheTerrainCostsTheSquareOfTheViewDistanceIn50mUnits) {
  // The view distance lives in a program-wide object that other tests read too, so it is put back
  // at the end. The checks in between are EXPECTs, which do not leave the test early and skip
  // that.
  const VisibilitySettings saved = TheGameGlobals().visibility;
  EngineDummy engine;
  const Scene scene(&engine, {});
  // 900 / 50 is 18 and 18 squared is 324; 925 / 50 is 18.5, whose square of 342.25 comes back as
  // the whole number 342.
  const struct {
    float distance;
    int32_t cost;
  } cases[] = {{900.0f, 324}, {925.0f, 342}, {0.0f, 0}, {5000.0f, 10000}};
  for (const auto& c : cases) {
    // The scene reads the distance when it is asked for the cost, so one scene serves all the
    // cases.
    TheGameGlobals().visibility.currentViewDistance = c.distance;
    EXPECT_EQ(scene.TerrainCost(), c.cost) << c.distance;
  }
  TheGameGlobals().visibility = saved;
}

}  // namespace scene_complexity_test

namespace scene_complexity_test {

// Builds one level per face count, with resolutions 1, 2, 3 and so on in the order given, so
// callers list the finest level first. The special levels are looked up after the last level is
// in, because they are found among the levels present.
Ref<LODShape> ModelOfFaces(const std::vector<int32_t>& faces) {
  Ref<LODShape> model = new LODShape;
  for (size_t i = 0; i < faces.size(); ++i) {
    Ref<Shape> level = new Shape;
    models_test::LevelBuilder build(*level);
    for (int32_t f = 0; f < faces[i]; ++f) build.UpwardTriangle();
    build.Close(models_test::Surface(nullptr));
    model->AddLevel(level.Get(), static_cast<float>(i + 1));
  }
  model->FindSpecialLevels();
  return model;
}

// Shadow answers a test sets for every model.
class TestShadows final : public ModelShadowCasting {
 public:
  bool NoShadow(const LODShape&) const override { return noShadow; }
  bool CastsShadow(const LODShape&) const override { return casts; }
  bool CastsRainShadow(const LODShape&) const override { return castsRain; }
  // These defaults are the plain case, a model with a shadow but no rain shadow; assigning a fresh
  // TestShadows returns to them.
  bool noShadow = false;
  bool casts = true;
  bool castsRain = false;
};

// Entry makes draw entries, Choose sorts them into slot groups and picks the levels of their bins,
// and BinOf finds the bin an entry landed in by the same key and area class. The groups stay in
// slots_ between calls, so a second Choose in one test needs a Reset first.
class BinLevelsTest : public ::testing::Test {
 protected:
  // An entry of the model whose area falls in the class.
  SortObject* Entry(int32_t areaClass, int8_t drawLevel = -1, int8_t shadowLevel = -1,
                    int8_t level = -1) {
    Ref<SortObject> entry = new SortObject;
    entry->shape = model_.Get();
    // Area classes step by a factor of 1.5, so class 28 is an area of about 85,200 and class 24
    // one of about 16,800.
    entry->area = std::pow(1.5f, static_cast<float>(areaClass));
    entry->drawLevel = drawLevel;
    entry->shadowLevel = shadowLevel;
    entry->level = level;
    // pointers_ holds raw pointers for ChooseBinLevels, so kept_ has to own the entries for the
    // length of the test.
    kept_.push_back(entry);
    pointers_.push_back(entry.Get());
    return entry.Get();
  }
  // Entries from lateStart on go to groupsLate, those before it to groups; passing the full count
  // makes none late.
  ComplexityFactors Choose(size_t lateStart) {
    return ChooseBinLevels(slots_, pointers_.data(), lateStart, pointers_.size(), inputs_,
                           shadows_);
  }
  const DrawBin& BinOf(const DrawSlotGroupList& groups, const SortObject& entry) {
    bool found = false;
    const size_t index = groups.Find(DrawSlotKey::Of(entry), found);
    EXPECT_TRUE(found);
    return groups[index].bins[static_cast<size_t>(slots_.areaClasses.ClassOf(entry.area))];
  }

  // 300,000 faces with far factor 4: k = 0.03 + 0.27 / 8 = 0.06375.
  Ref<LODShape> model_ = ModelOfFaces({5000, 500, 50});
  DrawSlots slots_;
  ComplexityInputs inputs_;
  TestShadows shadows_;
  std::vector<Ref<SortObject>> kept_;
  std::vector<SortObject*> pointers_;
};

TEST_F(BinLevelsTest, FreeLevelsFollowTheAreaClassFixedOnesTheKeyAndTheRequestedLevelWins) {
  const SortObject* const large = Entry(28);  // 1.5^28 x k is above 5,000 faces
  const SortObject* const middle =
      Entry(24);  // about 1,073 faces: the nearest within the tolerance
  const SortObject* const fixed = Entry(24, 2);
  // A drawLevel of 2 fixes level 2 for the entry above; here the requested level 0 overrides it.
  const SortObject* const requested = Entry(24, 2, -1, 0);
  const ComplexityFactors factors = Choose(pointers_.size());
  EXPECT_NEAR(factors.lodFactor, 0.06375f, 1e-6f);
  EXPECT_NEAR(factors.lodFactorMin, 0.06375f, 1e-6f);
  EXPECT_EQ(BinOf(slots_.groups, *large).binDrawLevel, 0);
  EXPECT_EQ(BinOf(slots_.groups, *middle).binDrawLevel, 1);
  EXPECT_EQ(BinOf(slots_.groups, *fixed).binDrawLevel, 2);
  EXPECT_EQ(BinOf(slots_.groups, *requested).binDrawLevel, 0);
  EXPECT_EQ(BinOf(slots_.groups, *large).binShadowLevel, 127)
      << "no shadows and no rain this frame";
}

TEST_F(BinLevelsTest, ShadowLevelsTakeAThirtySecondOfTheBudgetWhereShadowsAreCast) {
  inputs_.shadowsOn = true;
  const SortObject* const large = Entry(28);
  const SortObject* const fixed = Entry(28, -1, 1);
  Choose(pointers_.size());
  // 1.5^28 x k / 32 is about 170 faces: level 2's 50 are the nearest.
  EXPECT_EQ(BinOf(slots_.groups, *large).binShadowLevel, 2);
  EXPECT_EQ(BinOf(slots_.groups, *fixed).binShadowLevel, 1);

  // The defaults come back before the change is applied, so a case does not inherit the shadow
  // answers of the one before. Reset has to precede Choose, or the bins of the earlier run would
  // still be there.
  const auto shadowOfLarge = [&](auto change) {
    slots_.Reset();
    inputs_.shadowsOn = true;
    shadows_ = TestShadows();
    model_->shadowBufferSource = 0;
    change();
    Choose(pointers_.size());
    return BinOf(slots_.groups, *large).binShadowLevel;
  };
  EXPECT_EQ(shadowOfLarge([&] { shadows_.noShadow = true; }), 127);
  EXPECT_EQ(shadowOfLarge([&] { shadows_.casts = false; }), 127);
  // The model has levels 0 to 2, so a source of 3 lies past its last level.
  EXPECT_EQ(shadowOfLarge([&] { model_->shadowBufferSource = 3; }), 127)
      << "a model without shadow levels";
  // Rain alone is enough to get a shadow level, and the budget is the same thirty-second: about
  // 170 faces again, hence level 2.
  EXPECT_EQ(shadowOfLarge([&] {
              shadows_.casts = false;
              shadows_.castsRain = true;
              inputs_.shadowsOn = false;
              inputs_.rainOn = true;
            }),
            2);
}

TEST_F(BinLevelsTest, LateEntriesAreGroupedApartAndGetShadowsOnlyWithAShadowQuality) {
  inputs_.shadowsOn = true;
  const SortObject* const early = Entry(28);
  const SortObject* const late = Entry(28);
  Entry(24, 2)->instanceEnd = 0;  // draws no instance
  // With lateStart at 1 the first entry is early and the other two are late.
  Choose(1);
  EXPECT_EQ(slots_.groups.Size(), 1u);
  EXPECT_EQ(BinOf(slots_.groups, *early).binShadowLevel, 2);
  EXPECT_EQ(BinOf(slots_.groupsLate, *late).binDrawLevel, 0);
  EXPECT_EQ(BinOf(slots_.groupsLate, *late).binShadowLevel, 127) << "shadow quality 0";
  EXPECT_EQ(BinOf(slots_.groupsLate, *pointers_[2]).binDrawLevel, 127)
      << "a bin without instances is left alone";
  slots_.Reset();
  inputs_.shadowQuality = 2;
  Choose(1);
  EXPECT_EQ(BinOf(slots_.groupsLate, *late).binShadowLevel, 2);
}

}  // namespace scene_complexity_test

namespace scene_complexity_test {

TEST(SceneAdjustComplexityTest, TheSceneKeepsTheFactorsItsSettingsGive) {
  const VisibilitySettings saved = TheGameGlobals().visibility;
  EngineDummy engine;
  Scene scene(&engine, {});
  const ComplexityInputs inputs = scene.CurrentComplexityInputs();
  EXPECT_EQ(inputs.sceneComplexity, scene.SceneComplexity());
  EXPECT_EQ(inputs.lodFarFactor, scene.LodFarFactor());
  EXPECT_FALSE(inputs.rainOn) << "no landscape";
  EXPECT_EQ(inputs.shadowsOn, scene.ShadowQuality() > 0 && scene.IsShadowLightStrong());
  DrawSlots slots;
  // No entries are passed, so the call works out the factors and has no bins to fill.
  scene.AdjustComplexity(slots, nullptr, 0, 0, ModelShadowCasting());
  const float k = ComplexityLodFactor(scene.SceneComplexity(), scene.LodFarFactor());
  // The comparison is exact, so the scene has to get k from the same function and inputs; a
  // rearranged formula could differ in the last bit.
  EXPECT_EQ(scene.LodFactorMin(), k);
  EXPECT_EQ(scene.LodFactor(), std::max(k, LowComplexityLodFactor(scene.LodFarFactor())));
  TheGameGlobals().visibility = saved;
}

}  // namespace scene_complexity_test
