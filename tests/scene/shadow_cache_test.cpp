// Split copies for shadows on the ground: when a copy is reused or made
// again, what it is laid on, what the object's table holds, and what goes
// on a step, under memory pressure, on a clear and with the object.

#include "scene/shadow_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/null_engine/engine_dummy.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/surface_heights.h"
#include "objects/object.h"
#include "objects/object_scene.h"
#include "scene/scene.h"
#include "tests/models/level_builder.h"

namespace {

using models_test::LevelBuilder;

// Ground rising 0.5 m a metre along x.
class RampGround final : public SurfaceHeights {
 public:
  float TerrainGrid() const override { return 1.0f; }
  float HeightOnGrid(float x, float, int) const override { return 0.5f * x; }
  float SurfaceY(float x, float) const override { return 0.5f * x; }
  float RoadSurfaceWithoutWater(const Vector3&) const override { return -3.4e38f; }
};

// An engine that makes a buffer for every level it is asked for and notes
// the kinds and refreshes.
class BufferingLink final : public ModelEngineLink {
 public:
  BufferingLink() : replaced_(InstallModelEngineLink(this)) {}
  ~BufferingLink() override { InstallModelEngineLink(replaced_); }
  Ref<EngineVertexBuffer> CreateVertexBuffer(Shape&, int32_t kind, bool) override {
    kinds.push_back(kind);
    return makes ? new EngineVertexBuffer : nullptr;
  }
  void RefreshVertexBuffer(Shape&) override { ++refreshes; }
  std::vector<int32_t> kinds;
  int refreshes = 0;
  bool makes = true;

 private:
  ModelEngineLink* replaced_;
};

// Levels drawn or not, as the scene's links say.
class ShadowDrawingLinks final : public LevelChoiceLinks {
 public:
  explicit ShadowDrawingLinks(bool draws)
      : draws_(draws), replaced_(InstallLevelChoiceLinks(this)) {}
  ~ShadowDrawingLinks() override { InstallLevelChoiceLinks(replaced_); }
  bool DrawsLevels() const override { return draws_; }

 private:
  bool draws_;
  const LevelChoiceLinks* replaced_;
};

// A level of one square of two triangles over x, z in [0, 0.8], at
// height 1, or of `extra` more loose vertices.
Ref<Shape> SquareLevel(int32_t extra = 0) {
  Ref<Shape> level(new Shape);
  LevelBuilder build(*level);
  build.Vertex({0.1f, 1, 0.1f});
  build.Vertex({0.1f, 1, 0.8f});
  build.Vertex({0.8f, 1, 0.8f});
  build.Vertex({0.8f, 1, 0.1f});
  build.Face({0, 1, 2});
  build.Face({0, 2, 3});
  build.Close(PolyProperties{});
  for (int32_t k = 0; k < extra; ++k) build.Vertex({0.2f, 1, 0.2f});
  level->special = RememberSplit::kSplitFlag;
  return level;
}

Ref<LODShape> ModelOfLevels(int32_t levels, int32_t extra = 0) {
  Ref<LODShape> model(new LODShape());
  model->boundingSphere = 2.0f;
  for (int32_t k = 0; k < levels; ++k)
    model->AddLevel(SquareLevel(extra).Get(), static_cast<float>(k + 1));
  return model;
}

Matrix4 At(float x, float z) {
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(x, 0, z);
  return placed;
}

class ShadowCacheTest : public ::testing::Test {
 protected:
  Ref<Object> NewObject(int32_t levels = 1, int32_t extra = 0) {
    Ref<Object> object(new Object(ModelOfLevels(levels, extra).Get(), CreationRecord{}, true));
    object->SetTransform(At(0, 0));
    return object;
  }
  Shape* Split(const Object& object, int32_t level = 0) {
    return cache_.Split(object, level, RememberSplit::kSplitFlag, ground_);
  }

  RampGround ramp_;
  ShadowSplitGround ground_{&ramp_, 0.0f};
  BufferingLink link_;
  ShadowDrawingLinks drawing_{true};
  ShadowCache cache_{false};
};

TEST_F(ShadowCacheTest, TheCopyLiesOnTheGroundUnderTheObjectAndIsMarkedAsOnTheSurface) {
  const Ref<Object> object = NewObject();
  object->SetTransform(At(2, 0));
  const Ref<Shape> split = Split(*object);
  ASSERT_NE(split, nullptr);
  ASSERT_GT(split->VertexCount(), 0);
  for (int32_t v = 0; v < split->VertexCount(); ++v) {
    // World x = 2 + model x; the ground's height there, model height 1
    // times the object's scale 1 on top.
    const Vector3& p = split->Data()->positions[v];
    EXPECT_NEAR(p.y, 0.5f * (2.0f + p.x) + 1.0f, 1e-4f) << v;
  }
  EXPECT_EQ(split->special & RememberSplit::kSplitFlag, 0u);
  EXPECT_NE(split->special & 4u, 0u);
  EXPECT_EQ(link_.kinds, std::vector<int32_t>{7}) << "a small copy's buffer kind";
  // The source level is untouched.
  EXPECT_FLOAT_EQ(object->GetShape()->LevelRef(0)->GetShape()->Data()->positions[0].y, 1.0f);

  // Without the split flag the copy keeps its shape; without ground a copy
  // meant for the ground is not made.
  const Ref<Object> plain = NewObject();
  const Shape* const copy = cache_.Split(*plain, 0, 0, ground_);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->Data()->positions[0].y, 1.0f);
  const Ref<Object> floating = NewObject();
  EXPECT_EQ(cache_.Split(*floating, 0, RememberSplit::kSplitFlag, ShadowSplitGround{}), nullptr);

  // More than 256 vertices: the larger kind.
  const Ref<Object> large = NewObject(1, 300);
  link_.kinds.clear();
  cache_.Split(*large, 0, 0, ground_);
  EXPECT_EQ(link_.kinds, std::vector<int32_t>{6});
}

TEST_F(ShadowCacheTest, AMoveUnderTheThresholdReusesTheCopyAndJustOverMakesItAgain) {
  struct Case {
    const char* what;
    float dx;
    bool remade;
  };
  // Squared differences 3.61e-4 and 4.04e-4 against 4e-4.
  const Case cases[] = {
      {"unmoved", 0.0f, false}, {"under", 0.019f, false}, {"just over", 0.0201f, true}};
  for (const Case& c : cases) {
    const Ref<Object> object = NewObject();
    const Ref<Shape> first = Split(*object);
    ASSERT_NE(first, nullptr);
    object->SetTransform(At(c.dx, 0));
    const Shape* const second = Split(*object);
    EXPECT_EQ(second != first.Get(), c.remade) << c.what;
    EXPECT_EQ(cache_.List().Count(2), static_cast<int32_t>(&c - cases) + 1)
        << "one entry a split; those of gone objects wait for a step";
  }
}

TEST_F(ShadowCacheTest, ACopyThatLostItsBufferIsMadeAgainThoughTheObjectStoodStill) {
  const Ref<Object> object = NewObject();
  const Ref<Shape> first = Split(*object);
  ASSERT_NE(first->VertexBuffer(), nullptr);
  EXPECT_EQ(Split(*object), first.Get());
  first->ReleaseVertexBuffer(true);
  const Ref<Shape> again = Split(*object);
  EXPECT_NE(again, first.Get());
  EXPECT_NE(again->VertexBuffer(), nullptr);

  // A drawing engine that makes no buffers: every ask makes it again.
  link_.makes = false;
  again->ReleaseVertexBuffer(true);
  const Ref<Shape> third = Split(*object);
  EXPECT_NE(Split(*object), third.Get());
}

TEST_F(ShadowCacheTest, ABufferedCopyIsRefreshedOnEachAsk) {
  const Ref<Object> object = NewObject();
  const Ref<Shape> first = Split(*object);
  ASSERT_NE(first->VertexBuffer(), nullptr);
  EXPECT_EQ(link_.refreshes, 0);
  EXPECT_EQ(Split(*object), first.Get());
  EXPECT_EQ(link_.refreshes, 1);
}

TEST_F(ShadowCacheTest, WhereNoLevelIsDrawnACopyGetsNoBufferAndIsReusedWhileTheObjectStands) {
  const ShadowDrawingLinks server(false);
  const Ref<Object> object = NewObject();
  const Ref<Shape> first = Split(*object);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->VertexBuffer(), nullptr);
  EXPECT_EQ(Split(*object), first.Get()) << "ready without a buffer";
  EXPECT_TRUE(link_.kinds.empty()) << "the engine was never asked for a buffer";
  EXPECT_EQ(link_.refreshes, 0);
  object->SetTransform(At(1, 0));
  EXPECT_NE(Split(*object), first.Get()) << "a move still makes it again";
}

TEST_F(ShadowCacheTest, Levels0To31FitTheObjectsTableAndRemovingTheObjectFreesThemAll) {
  const Ref<Object> object = NewObject(32);
  for (int32_t level = 0; level < 32; ++level) EXPECT_NE(Split(*object, level), nullptr) << level;
  EXPECT_EQ(Split(*object, 32), nullptr);
  EXPECT_EQ(Split(*object, -1), nullptr);
  ASSERT_NE(object->ShadowSplits(), nullptr);
  EXPECT_EQ(object->ShadowSplits()->used, 32);
  EXPECT_EQ(cache_.List().Count(2), 32);
  EXPECT_GT(cache_.MemoryControlled(), 32u * 128u);

  const Ref<Object> other = NewObject();
  Split(*other);
  cache_.RemoveObject(*object);
  EXPECT_EQ(object->ShadowSplits(), nullptr);
  EXPECT_EQ(cache_.List().Count(2), 1) << "the other object's entry stays";
  EXPECT_NE(other->ShadowSplits(), nullptr);
}

TEST_F(ShadowCacheTest, AStepReleasesTheOldEntriesThatLostTheirBufferUpToTheFirstGoodOne) {
  const Ref<Object> a = NewObject();
  const Ref<Object> b = NewObject();
  const Ref<Object> c = NewObject();
  const Ref<Shape> splitA = Split(*a);
  Split(*b);
  const Ref<Shape> splitC = Split(*c);
  splitA->ReleaseVertexBuffer(true);
  splitC->ReleaseVertexBuffer(true);
  cache_.Step();
  // a went, b stopped the step, c waits behind it.
  EXPECT_EQ(a->ShadowSplits(), nullptr);
  EXPECT_NE(b->ShadowSplits(), nullptr);
  EXPECT_NE(c->ShadowSplits(), nullptr);
  EXPECT_EQ(cache_.List().Count(2), 2);

  cache_.Clear();
  EXPECT_EQ(cache_.List().Count(2), 0);
  EXPECT_EQ(b->ShadowSplits(), nullptr);
  EXPECT_EQ(cache_.MemoryControlled(), 0u);
}

TEST_F(ShadowCacheTest, MemoryPressureReleasesTheOldestEntryNobodyElseHolds) {
  const Ref<Object> a = NewObject();
  const Ref<Object> b = NewObject();
  Split(*a);
  Split(*b);
  const Ref<RememberSplit> held = cache_.List().Oldest();
  const size_t bytes = cache_.List().Newest()->Size();
  EXPECT_EQ(cache_.FreeOneItem(), bytes);
  EXPECT_NE(a->ShadowSplits(), nullptr) << "a's entry is held by a reader";
  EXPECT_EQ(b->ShadowSplits(), nullptr);
  EXPECT_EQ(cache_.FreeOneItem(), 0u);
}

// Objects reach the Scene's cache through the object scene it installs:
// an object that goes takes its entries with it, also after the Scene.
TEST(SceneShadowCacheTest, AnObjectGoingBeforeOrAfterTheSceneLeavesNothingBehind) {
  RampGround ramp;
  InstallSurfaceHeights(&ramp);
  BufferingLink link;
  EngineDummy engine;
  auto scene = std::make_unique<Scene>(&engine, SceneSettingsFiles{});
  Ref<Object> early(new Object(ModelOfLevels(1).Get(), CreationRecord{}, true));
  Ref<Object> late(new Object(ModelOfLevels(2).Get(), CreationRecord{}, true));
  EXPECT_NE(CurrentObjectScene().SplitAlongTerrain(*early, 0, RememberSplit::kSplitFlag), nullptr);
  EXPECT_NE(CurrentObjectScene().SplitAlongTerrain(*late, 1, RememberSplit::kSplitFlag), nullptr);
  EXPECT_EQ(scene->ShadowSplits().List().Count(2), 2);
  early = nullptr;
  EXPECT_EQ(scene->ShadowSplits().List().Count(2), 1);
  scene->FlushShadowCaches();
  EXPECT_EQ(late->ShadowSplits(), nullptr);
  EXPECT_NE(CurrentObjectScene().SplitAlongTerrain(*late, 0, RememberSplit::kSplitFlag), nullptr);
  // The Scene goes first: its entries leave the object's table with it.
  scene.reset();
  EXPECT_EQ(late->ShadowSplits(), nullptr);
  EXPECT_EQ(CurrentObjectScene().SplitAlongTerrain(*late, 0, RememberSplit::kSplitFlag), nullptr);
  late = nullptr;
  InstallSurfaceHeights(nullptr);
}

}  // namespace
