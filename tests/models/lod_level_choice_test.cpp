// The level-of-detail choice of a model: the level that fits a face
// budget, the model's projected area, whether a level can be drawn now and
// the ready level that stands in while the wanted one loads.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "models/binarized/shape_ref_loadable.h"
#include "models/frame_duration_predictor.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/resolutions.h"
#include "models/shape.h"

namespace lod_level_choice_test {

// A level reference with a face count of its own whose level comes only
// when it is loaded (on request when it loads on request, or when locked).
class StagedLevelRef final : public ShapeRefManaged {
 public:
  // A level loaded from the start comes through Load directly, so it does not count as a request.
  StagedLevelRef(int32_t faces, bool loaded, bool loadsOnRequest)
      : faces_(faces), loadsOnRequest_(loadsOnRequest) {
    if (loaded) Load();
  }
  int32_t FaceCount() const override { return faces_; }
  bool IsLoaded() const override { return GetShape() != nullptr; }
  // The request is counted even when nothing comes of it, and the answer is true either way;
  // whether the level has arrived shows only in IsLoaded.
  bool RequestLoading(bool) override {
    ++requests;
    if (loadsOnRequest_) Load();
    return true;
  }
  // Left empty so that the face count stays the one given, although the levels made by Load have
  // no faces.
  void UpdateFromGeometry(Shape&) override {}
  // Counts the first locks, then lets the base class do its work, so that a test can see whether a
  // chosen level was really locked.
  void OnFirstLock() override {
    ++takes;
    ShapeRefManaged::OnFirstLock();
  }
  void DoLoad() override { Load(); }
  void Unload() override { TakeLevel(nullptr); }
  uint64_t MemoryUsed() const override { return 0; }

  // A level that is already there is kept, so its address does not change; TestLinks uses that
  // address as a key.
  void Load() {
    if (GetShape() == nullptr) TakeLevel(new Shape);
  }

  int32_t requests = 0;
  int32_t takes = 0;

 private:
  int32_t faces_;
  bool loadsOnRequest_;
};

struct LevelSpec {
  int32_t faces;
  bool loaded;
  bool loadsOnRequest = false;
};

// Resolution levels 1, 2, 3... of those face counts, then the specials.
Ref<LODShape> ModelOf(const std::vector<LevelSpec>& levels,
                      const std::vector<float>& specials = {}) {
  // The slots are filled directly because AddLevel takes a finished shape, while these tests need
  // references of their own kind. That leaves the count and the special level indices to be set
  // here by hand.
  Ref<LODShape> model = new LODShape;
  int32_t index = 0;
  for (const LevelSpec& level : levels) {
    model->levels[index] = new StagedLevelRef(level.faces, level.loaded, level.loadsOnRequest);
    model->resolutions[index] = static_cast<float>(index + 1);
    ++index;
  }
  for (const float resolution : specials) {
    // Special levels are loaded and have 0 faces, which makes them the tempting choice for a small
    // budget if a search strays past the resolution levels.
    model->levels[index] = new StagedLevelRef(0, true, false);
    model->resolutions[index] = resolution;
    ++index;
  }
  // The count has to be right before FindSpecialLevels runs, since the slots beyond it do not
  // belong to the model.
  model->levelCount = index;
  model->FindSpecialLevels();
  return model;
}

// The cast is unchecked, so this works only for levels whose reference was made by ModelOf.
StagedLevelRef& Staged(const LODShape& model, int32_t level) {
  return static_cast<StagedLevelRef&>(*model.LevelRef(level));
}

// Textures loaded per level for a distance (all when not listed), levels
// whose textures are not ready (all are when not listed), the view area and
// whether levels may get vertex buffers; the distances asked are noted.
class TestLinks final : public LevelChoiceLinks {
 public:
  float ViewArea() const override { return viewArea; }
  bool DrawsLevels() const override { return draws; }
  bool MayHaveVertexBuffer(const LODShape&, int32_t) const override { return mayHaveBuffer; }
  bool MakeTexturesReady(Shape& level) const override { return notReady_.count(&level) == 0; }
  // The answer is true while some textures are still to come, that is for a share below 1, and the
  // share itself goes out through the last parameter.
  bool TexturesLeft(const Shape& level, float distance, float& loaded) const override {
    distances.push_back(distance);
    loaded = Loaded(level);
    return loaded < 1.0f;
  }
  // The key is the address of the level's shape, so the level has to be loaded when it is named
  // here.
  void SetLoaded(const LODShape& model, int32_t level, float share) {
    Keep(model);
    loaded_[model.LevelShape(level)] = share;
  }
  void SetReady(const LODShape& model, int32_t level, bool ready) {
    Keep(model);
    if (ready) {
      notReady_.erase(model.LevelShape(level));
    } else {
      notReady_.insert(model.LevelShape(level));
    }
  }

  float viewArea = 0.0f;
  bool mayHaveBuffer = false;
  bool draws = true;
  // Mutable because TexturesLeft is const but has to note what it was asked.
  mutable std::vector<float> distances;

 private:
  // A level that was never named counts as fully textured, so tests list just the partial ones.
  float Loaded(const Shape& level) const {
    const auto found = loaded_.find(&level);
    return found != loaded_.end() ? found->second : 1.0f;
  }
  // The entries are keyed by level: a model named in them is kept, so
  // that a later model's levels never take its freed addresses.
  void Keep(const LODShape& model) { kept_.emplace_back(const_cast<LODShape*>(&model)); }
  std::vector<Ref<LODShape>> kept_;
  std::map<const Shape*, float> loaded_;
  std::set<const Shape*> notReady_;
};

// Installs the test's links and gives the frame 10 of loading time. Tests that want no loading or
// buffer preparation reset the predictor to 0 themselves.
class LevelChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = InstallLevelChoiceLinks(&links_);
    GetFrameDurationPredictor().Reset(10.0f);
  }
  void TearDown() override {
    // The links and the predictor are shared by the whole program. The pointer must be put back
    // before links_ is destroyed with the fixture, or later tests would reach a dead object.
    InstallLevelChoiceLinks(previous_);
    GetFrameDurationPredictor().Reset(0.0f);
  }

  TestLinks links_;

 private:
  const LevelChoiceLinks* previous_ = nullptr;
};

TEST(PickLevelByFacesTest, TheFirstWithinBudgetElseTheNearestWithinTheToleranceElseTheLast) {
  struct Case {
    const char* what;
    std::vector<int32_t> faces;
    float budget;
    float tolerance;
    int32_t first;
    int32_t level;
  };
  // Three cases guard the edges of the search. Level 0 with 10 faces would fit the budget of 400
  // but lies before the first level asked. An empty range gives -1, as there is no last level to
  // fall back on. A budget that is not a number must not let level 0 through by a failed
  // comparison.
  const Case cases[] = {
      {"the first within budget beats a closer coarser", {500, 990}, 1000.0f, 100.0f, 0, 0},
      {"exactly the budget is within it", {1000, 990}, 1000.0f, 100.0f, 0, 0},
      {"a deviation exactly the allowed one qualifies", {1000, 600, 300}, 400.0f, 99.5f, 0, 2},
      {"of two equally near the coarser wins", {1000, 500, 300}, 400.0f, 200.0f, 0, 2},
      {"none within the deviation: the last", {1000, 800, 700}, 100.0f, 50.0f, 0, 2},
      {"the tolerance rounds half to even (2.5 to 2)", {100, 13, 50}, 10.0f, 2.0f, 0, 2},
      {"a tolerance above the first's faces allows that many", {100, 40, 5000}, 10.0f, 1e6f, 0, 1},
      {"the search starts at the first level asked", {10, 900, 500}, 400.0f, 200.0f, 1, 2},
      {"an empty range", {10, 20}, 400.0f, 200.0f, 2, -1},
      {"a budget that is not a number is no budget", {100, 40, 0}, std::nanf(""), 10.0f, 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<LevelSpec> levels;
    for (const int32_t faces : c.faces) levels.push_back({faces, true});
    const Ref<LODShape> model = ModelOf(levels);
    EXPECT_EQ(PickLevelByFaces(*model, 0.0f, c.budget, c.tolerance, c.first, model->LevelCount()),
              c.level)
        << c.what;
  }
}

TEST(PickLevelByFacesTest, ARangeBeyondTheModelIsCutToItsLevels) {
  const Ref<LODShape> model = ModelOf({{1000, true}, {800, true}});
  // The range -3 to 40 becomes 0 to 2. Both levels are far above 10 faces, so the last one inside
  // the model is taken; without the cut the search would read slots past the levels.
  EXPECT_EQ(PickLevelByFaces(*model, 0.0f, 10.0f, 1.0f, -3, 40), 1);
  EXPECT_EQ(PickLevelByFaces(*model, 0.0f, 5000.0f, 1.0f, -3, 40), 0);
}

TEST(ShadowLevelTest,
     AModelWithoutShadowLevelsGetsNoneOthersPickByFacesAmongTheirResolutionLevels) {
  // The memory level's 0 faces would be nearest a tiny budget.
  const Ref<LODShape> model = ModelOf({{1000, true}, {300, true}}, {resolution_codes::kMemory});
  ASSERT_EQ(model->ResolutionLevelCount(), 2);
  // Level 1 is 290 faces off and is taken only as the last resolution level. The memory level is
  // 10 off, within the tolerance of 15, and would win if it were searched.
  EXPECT_EQ(model->PickShadowLevel(10.0f, 15.0f), 1);
  EXPECT_EQ(model->PickShadowLevel(2000.0f, 15.0f), 0);
  // This source means that the model has no shadow levels, and it overrules even a budget that
  // level 0 fits.
  model->shadowBufferSource = 3;
  EXPECT_EQ(model->PickShadowLevel(2000.0f, 15.0f), -1);
}

// The area is radius² x scale² x view area / squared distance. With radius 2 and scale 3 at
// squared distance 100 it is 36 x 50 / 100 = 18. At squared distance 2 the quotient just reaches
// the cap of 100. Distance 0 gives the cap as well, also with scale 0, where a plain division
// would be 0 / 0.
TEST(ProjectedAreaTest, TheSquaredRadiusOverTheSquaredDistanceCappedAtTwiceTheViewArea) {
  const Ref<LODShape> model = new LODShape;
  model->boundingSphere = 2.0f;
  struct Case {
    float distance2;
    float scale;
    float area;
  };
  const Case cases[] = {
      {100.0f, 1.0f, 4.0f * 50.0f / 100.0f},
      {100.0f, 3.0f, 36.0f * 50.0f / 100.0f},
      {8.0f, 1.0f, 4.0f * 50.0f / 8.0f},
      {2.0f, 1.0f, 100.0f},
      {0.0f, 1.0f, 100.0f},
      {0.0f, 0.0f, 100.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(model->ProjectedArea(50.0f, c.distance2, c.scale), c.area)
        << c.distance2 << " " << c.scale;
  }
}

TEST_F(LevelChoiceTest, TheLevelForADistanceFollowsTheProjectedArea) {
  const Ref<LODShape> model =
      ModelOf({{4000, true}, {1000, true}, {100, true}}, {resolution_codes::kGeometry});
  model->boundingSphere = 1.0f;
  links_.viewArea = 1e6f;
  // Area 1e6 / d2; the budget is the area times the factor 0.1.
  EXPECT_EQ(model->FindLevelForDistance(1.0f, 1.0f, 0.1f), 0);
  // The area is 1e6 / 100 = 10000 and the budget 1000, which level 1 meets exactly. At squared
  // distance 1e6 the budget is only 0.1, so the last resolution level is taken and not the
  // geometry level behind it.
  EXPECT_EQ(model->FindLevelForDistance(100.0f, 1.0f, 0.1f), 1);
  EXPECT_EQ(model->FindLevelForDistance(1e6f, 1.0f, 0.1f), 2);
  // Without a view every model takes its coarsest resolution level.
  links_.viewArea = 0.0f;
  EXPECT_EQ(model->FindLevelForDistance(1.0f, 1.0f, 0.1f), 2);
}

TEST_F(LevelChoiceTest, ScaleZeroIsNoLevelAndAModelWithoutLevelsHasNone) {
  const Ref<LODShape> empty = new LODShape;
  // 127 is the answer for a model scaled to nothing and differs from -1, which means no usable
  // level. The scale is looked at first, so even a model without levels gives 127, and no level is
  // asked to load.
  EXPECT_EQ(empty->FindLevelForDistance(100.0f, 0.0f, 1.0f), 127);
  EXPECT_EQ(empty->FindLevelForDistance(100.0f, 1.0f, 1.0f), -1);
  const Ref<LODShape> model = ModelOf({{100, false, true}});
  EXPECT_EQ(model->FindLevelForDistance(100.0f, 0.0f, 1.0f), 127);
  EXPECT_EQ(Staged(*model, 0).requests, 0);
}

TEST_F(LevelChoiceTest, AMissingLevelNearTheCameraFallsBackToTheCoarsestFartherToNone) {
  links_.viewArea = 1e6f;
  const Ref<LODShape> model = ModelOf({{4000, false}, {1000, false}, {100, false}});
  model->boundingSphere = 1.0f;
  GetFrameDurationPredictor().Reset(0.0f);
  // The budget of 1000 asks for level 1. Nothing is loaded and the frame has no time to load, but
  // the camera is close, so the coarsest level is named although it is missing too.
  EXPECT_EQ(model->FindLevelForDistance(100.0f, 1.0f, 0.1f), 2);
  // The area is 25 and the budget 2.5, so level 2 is wanted; this far away a missing level gives
  // none at all.
  EXPECT_EQ(model->FindLevelForDistance(40000.0f, 1.0f, 0.1f), -1);
}

// The request flag and the frame's remaining time must both allow a load. The counter shows that a
// refused call never reaches the reference, and that a level once loaded answers true without a
// further request.
TEST_F(LevelChoiceTest, ALevelIsLoadedOnlyOnRequestAndWithinTheFramesLoadingTime) {
  const Ref<LODShape> model = ModelOf({{100, false, true}, {50, false, true}});
  EXPECT_FALSE(model->CheckLevelLoaded(0, false));
  EXPECT_EQ(Staged(*model, 0).requests, 0);
  GetFrameDurationPredictor().Reset(0.0f);
  EXPECT_FALSE(model->CheckLevelLoaded(0, true));
  EXPECT_EQ(Staged(*model, 0).requests, 0);
  GetFrameDurationPredictor().Reset(10.0f);
  EXPECT_TRUE(model->CheckLevelLoaded(0, true));
  EXPECT_EQ(Staged(*model, 0).requests, 1);
  EXPECT_TRUE(model->CheckLevelLoaded(0, false));
  // Indices past the last level or below 0 are answered with false and not looked up.
  EXPECT_FALSE(model->CheckLevelLoaded(5, true));
  EXPECT_FALSE(model->CheckLevelLoaded(-1, true));
}

// Walks one loaded level through the conditions in turn. CheckLevelLoaded asks for textures and
// takes spare frame time into account; IsLevelReady looks at neither, only at what the level has
// at this moment.
TEST_F(LevelChoiceTest, ALoadedLevelIsDrawableOnlyWithItsTexturesAndItsBufferOrGeometry) {
  const Ref<LODShape> model = ModelOf({{100, true}});
  EXPECT_TRUE(model->CheckLevelLoaded(0, false));
  EXPECT_TRUE(model->IsLevelReady(0));
  links_.SetReady(*model, 0, false);
  EXPECT_FALSE(model->CheckLevelLoaded(0, false));
  links_.draws = false;
  EXPECT_TRUE(model->CheckLevelLoaded(0, false)) << "where nothing is drawn, loaded is ready";
  links_.draws = true;
  EXPECT_TRUE(model->IsLevelReady(0)) << "readiness does not look at textures";
  links_.SetReady(*model, 0, true);

  // A level that may get a buffer waits for it unless the frame has time
  // to prepare it or the model animates on the processor.
  links_.mayHaveBuffer = true;
  GetFrameDurationPredictor().Reset(0.0f);
  EXPECT_FALSE(model->CheckLevelLoaded(0, false));
  EXPECT_FALSE(model->IsLevelReady(0));
  // A model animated on the processor can be drawn from its geometry, so a missing buffer no
  // longer holds it back.
  model->animationType = 1;
  EXPECT_TRUE(model->CheckLevelLoaded(0, false));
  EXPECT_TRUE(model->IsLevelReady(0));
  model->animationType = 0;
  model->LevelShape(0)->SetVertexBuffer(new EngineVertexBuffer);
  EXPECT_TRUE(model->CheckLevelLoaded(0, false));
  EXPECT_TRUE(model->IsLevelReady(0));
  GetFrameDurationPredictor().Reset(10.0f);
  // Same level without a buffer, now with time in the frame: CheckLevelLoaded accepts it because
  // the buffer can still be made, IsLevelReady does not because it is not there yet.
  model->LevelShape(0)->SetVertexBuffer(nullptr);
  EXPECT_TRUE(model->CheckLevelLoaded(0, false)) << "the frame has time to prepare its buffer";
  EXPECT_FALSE(model->IsLevelReady(0));
}

// Geometry that comes from a source when asked; counts the reads.
class CountingGeometry final : public ShapeLoadSource {
 public:
  explicit CountingGeometry(int32_t* reads) : reads_(reads) {}
  bool LoadGeometry(Shape& level) override {
    ++*reads_;
    // Creating the data block is enough for the level to count as having its geometry again.
    level.EnsureData();
    return true;
  }
  // Accepts the request without reading, so the counter rises only through LoadGeometry.
  bool RequestGeometry(Shape&) override { return true; }
  RString SourceName() const override { return RString("counting"); }

 private:
  int32_t* reads_;
};

TEST_F(LevelChoiceTest, EvictedGeometryIsReadBackOnlyOnRequest) {
  const Ref<LODShape> model = ModelOf({{100, true}});
  Shape& level = *model->LevelShape(0);
  int32_t reads = 0;
  level.SetVertexCount(3);
  // The level now has a vertex count and a source but no geometry in memory, which is the evicted
  // state the test starts from; the assertion after it makes sure of that.
  level.SetLoadSource(std::make_unique<CountingGeometry>(&reads));
  ASSERT_FALSE(level.IsGeometryLoaded());
  EXPECT_FALSE(model->IsLevelReady(0));
  EXPECT_FALSE(model->CheckLevelLoaded(0, false));
  EXPECT_EQ(reads, 0);
  // Only the call with the request flag may read, and it reads exactly once. The two calls before
  // it answer false and leave the source alone.
  EXPECT_TRUE(model->CheckLevelLoaded(0, true));
  EXPECT_EQ(reads, 1);
}

TEST_F(LevelChoiceTest, TheFirstFormSubstitutesTheReadyLevelNearestInFaces) {
  struct Case {
    const char* what;
    std::vector<LevelSpec> levels;
    int32_t wanted;
    bool useLast;
    int32_t first;
    int32_t end;
    int32_t result;
  };
  const Case cases[] = {
      {"a loaded level is itself", {{1000, true}, {500, false}}, 0, false, 0, 2, 0},
      {"outside the range it is itself", {{1000, false}, {500, true}}, 0, false, 1, 2, 0},
      {"one level in the range: the last", {{1000, true}, {500, false}}, 1, true, 1, 2, 1},
      {"one level in the range: none", {{1000, true}, {500, false}}, 1, false, 1, 2, -1},
      {"the last of the range: no finer stand-in",
       {{1000, true}, {500, false}},
       1,
       false,
       0,
       2,
       -1},
      {"the last of the range: the last", {{1000, true}, {500, false}}, 1, true, 0, 2, 1},
      {"the finer neighbour when nearer",
       {{1100, true}, {1000, false}, {800, true}},
       1,
       false,
       0,
       3,
       0},
      {"a coarser level when nearer",
       {{1300, true}, {1000, false}, {950, true}},
       1,
       false,
       0,
       3,
       2},
      {"the first ready coarser, not a nearer later one",
       {{3000, false}, {2000, false}, {600, true}, {1900, true}},
       1,
       false,
       0,
       4,
       2},
      {"nothing ready: none", {{3000, false}, {2000, false}, {600, false}}, 0, false, 0, 3, -1},
      {"nothing ready: the last", {{3000, false}, {2000, false}, {600, false}}, 0, true, 0, 3, 2},
  };
  // Without loading time the levels stay as each case lists them, so it is the choice of a
  // substitute that is tested.
  GetFrameDurationPredictor().Reset(0.0f);
  for (const Case& c : cases) {
    const Ref<LODShape> model = ModelOf(c.levels);
    EXPECT_EQ(model->UseLevelInRange(c.wanted, c.useLast, c.first, c.end), c.result) << c.what;
  }
}

TEST_F(LevelChoiceTest, AWantedLevelOutsideTheRangeIsNotRequestedAndAStandInIsTaken) {
  const Ref<LODShape> model = ModelOf({{1000, false, true}, {900, true}, {100, false, true}});
  // Level 0 lies before the range 1 to 3, so it is returned as asked, neither loaded nor replaced.
  EXPECT_EQ(model->UseLevelInRange(0, false, 1, 3), 0);
  EXPECT_EQ(Staged(*model, 0).requests, 0);
  GetFrameDurationPredictor().Reset(0.0f);
  EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3), 1);
  EXPECT_EQ(Staged(*model, 1).takes, 1) << "the stand-in is locked once";
  EXPECT_EQ(Staged(*model, 0).requests, 0) << "no loading time";
  GetFrameDurationPredictor().Reset(10.0f);
  // With time in the frame the wanted level loads at its request and is then returned itself,
  // although level 1 is ready too.
  EXPECT_EQ(model->UseLevelInRange(2, false, 0, 3), 2);
  EXPECT_EQ(Staged(*model, 2).requests, 1);
}

TEST_F(LevelChoiceTest, TheSecondFormKeepsThePreviousLevelAndWeighsLoadedTextures) {
  GetFrameDurationPredictor().Reset(0.0f);
  {
    const Ref<LODShape> model = ModelOf({{1000, false}, {900, true}, {500, true}});
    // Level 1 is nearer to the wanted 1000 faces, but staying on the level drawn before goes
    // first, which saves a visible change.
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, 2), 2) << "the previous level wins";
    // When the previous level is the wanted one it is returned even though it is not loaded.
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, 0), 0)
        << "the previous level is the wanted one";
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 1);
  }
  {
    // A fully textured coarser level beats a partial nearer one.
    const Ref<LODShape> model = ModelOf({{1000, false}, {900, true}, {600, true}});
    // Level 1 is nearer in faces but has only 0.9 of its textures, so the full level 2 is
    // preferred.
    links_.SetLoaded(*model, 1, 0.9f);
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 2);
    links_.SetLoaded(*model, 2, 0.5f);
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 1)
        << "only partial ones: the most loaded";
  }
  {
    // The wanted level loaded with part of its textures stays unless a
    // neighbour has more of them.
    const Ref<LODShape> model = ModelOf({{1000, true}, {900, true}, {600, true}});
    links_.SetLoaded(*model, 0, 0.6f);
    links_.SetLoaded(*model, 1, 0.5f);
    links_.SetLoaded(*model, 2, 0.5f);
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 0);
    // Level 1 wins even after the weighting described below: 0.7 x (900 / 1000 x 0.8 + 0.2) is
    // 0.644, still above the 0.6 of the wanted level.
    links_.SetLoaded(*model, 1, 0.7f);
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 1);
    // A coarser partial level's share counts for less: 0.7 x (600 / 1000
    // x 0.8 + 0.2) is below 0.6.
    links_.SetLoaded(*model, 1, 0.5f);
    // Here the weight is 0.68 and the share comes to 0.476, so the wanted level stays although its
    // plain share of 0.6 is lower than 0.7.
    links_.SetLoaded(*model, 2, 0.7f);
    EXPECT_EQ(model->UseLevelInRange(0, false, 0, 3, 10.0f, -1), 0);
  }
  {
    // The last of the range: a full finer neighbour is not used, a partial
    // one is.
    const Ref<LODShape> model = ModelOf({{1000, true}, {900, false}});
    EXPECT_EQ(model->UseLevelInRange(1, false, 0, 2, 10.0f, -1), -1);
    links_.SetLoaded(*model, 0, 0.5f);
    EXPECT_EQ(model->UseLevelInRange(1, false, 0, 2, 10.0f, -1), 0);
  }
}

TEST_F(LevelChoiceTest, TexturesAreWeighedForTwiceTheSquaredDistancePlusOne) {
  const Ref<LODShape> model = ModelOf({{1000, true}, {900, true}});
  // The list gathers every distance asked, so it is emptied to hold just those of the next call.
  links_.distances.clear();
  EXPECT_EQ(model->UseLevelInRange(0, false, 0, 2, 99.0f, -1), 0);
  // The wanted level has all its textures, so no neighbour is asked about.
  ASSERT_EQ(links_.distances.size(), 1u);
  // One is added before the doubling: (99 + 1) x 2 = 200, where doubling first would give 199.
  EXPECT_FLOAT_EQ(links_.distances[0], 200.0f);
}

// Coarser levels go before finer ones however far off they are: from level 1, level 3 is taken and
// not its neighbour 0. A level outside the model is first moved to the nearest end, so 7 becomes 1
// and finds 0, and -4 becomes 0 and finds 1.
TEST(NearestLevelWithBufferTest, ItselfElseTheFirstCoarserElseTheNearestFiner) {
  struct Case {
    std::vector<bool> buffers;
    int32_t level;
    int32_t result;
  };
  const Case cases[] = {
      {{true, false, true}, 2, 2},
      {{true, false, false, true}, 1, 3},
      {{true, true, false, false}, 3, 1},
      {{false, false, false}, 1, -1},
      {{true, false}, 7, 0},
      {{false, true}, -4, 1},
  };
  for (const Case& c : cases) {
    std::vector<LevelSpec> levels(c.buffers.size(), LevelSpec{100, true});
    const Ref<LODShape> model = ModelOf(levels, {resolution_codes::kGeometry});
    // The geometry level has a buffer in every case. It must never be the answer, which the case
    // without any other buffer shows by giving -1.
    model->LevelShape(model->geometryLevel)->SetVertexBuffer(new EngineVertexBuffer);
    for (size_t i = 0; i < c.buffers.size(); ++i) {
      if (c.buffers[i])
        model->LevelShape(static_cast<int32_t>(i))->SetVertexBuffer(new EngineVertexBuffer);
    }
    EXPECT_EQ(model->NearestLevelWithBuffer(c.level), c.result) << c.level;
  }
}

}  // namespace lod_level_choice_test
