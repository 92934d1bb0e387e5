// Object drawing through the engine: the dummy engine keeps no damage
// spot; a recording engine shows what is drawn, skipped and reported.

#include "objects/object_drawing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "engine/null_engine/engine_dummy.h"
#include "modelanim/skeleton_link.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/support/recording_frame_functions.h"

namespace object_drawing_test {
namespace {

class RecordingEngine final : public Engine {
 public:
  AbstractTextBank& TextBank() override { return dummy_.TextBank(); }
  const char* GraphicsDeviceName() const override { return "Recording"; }
  int32_t Width() const override { return 200; }
  int32_t Height() const override { return 100; }
  int32_t PixelSize() const override { return 32; }
  void SetScreenSize(int32_t, int32_t) override {}
  void DepthRange(float& nearest, float& farthest) const override { nearest = 0, farthest = 1; }
  bool IsWaterAnimated() const override { return false; }
  bool UsesPolarWaveMap() const override { return false; }
  bool ForgetTexture(const Texture&) override { return true; }
  void SetTemperatureTable(const float*, int32_t, int32_t, int32_t) override {}
  void FinishMission() override {}
  void FlushMission() override {}
  void ReleaseResources() override {}
  void ReleaseWorldData() override {}

  void DrawLevel(const EngineLevelDraw& draw) override { levels.push_back(draw.level); }
  void DrawPolygon2D(const EngineVertex2D* vertices, int32_t count, const Texture*, uint32_t) override {
    polygons.emplace_back(vertices, vertices + count);
  }
  int32_t DamageSpotLimit(const Vector3&, float) const override { return spotLimit; }
  int32_t DamageSpotsToDraw(int32_t spots) const override { return spots; }

  std::vector<int32_t> levels;
  std::vector<std::vector<EngineVertex2D>> polygons;
  int32_t spotLimit = 3;

 private:
  EngineDummy dummy_;
};

class NamedSkeleton final : public Skeleton {
 public:
  int32_t FindBone(const RString&) const override { return -1; }
};

Ref<LODShape> Model(Skeleton* skeleton) {
  Ref<LODShape> model(new LODShape());
  model->skeleton = skeleton;
  model->boundingSphere = 2.0f;
  return model;
}

class ObjectDrawingTest : public testing::Test {
 protected:
  ObjectDrawingTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ObjectDrawingTest() override { SetLogsSilenced(silenced_); }
  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
};

TEST_F(ObjectDrawingTest, TheDummyEngineKeepsNoDamageSpots) {
  EngineDummy engine;
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  for (int i = 0; i < 5; ++i) AddDamageSpot(engine, *object, Vector3(1, 2, 3), 0.5f);
  EXPECT_EQ(object->DamageState(), nullptr);
  EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, 10, false), 0);
}

TEST_F(ObjectDrawingTest, SpotsAreLimitedAndShownOnlyNearAndOutsideShadows) {
  RecordingEngine engine;
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, 10, false), 0);
  for (int i = 0; i < 5; ++i) AddDamageSpot(engine, *object, Vector3(static_cast<float>(i), 0, 0), 0.5f);
  ASSERT_NE(object->DamageState(), nullptr);
  const auto& spots = object->DamageState()->spots;
  ASSERT_EQ(spots.Size(), 3);
  EXPECT_EQ(spots[0].position.x, 2.0f);  // the oldest two went
  EXPECT_FLOAT_EQ(spots[0].inverseRadius2, 4.0f);
  struct Case {
    float distance;
    bool shadowPass;
    int32_t count;
  };
  for (const Case c : {Case{10, false, 3}, Case{1599, false, 3}, Case{1600, false, 0}, Case{10, true, 0}})
    EXPECT_EQ(CountDamageSpotsToDraw(engine, *object, c.distance, c.shadowPass), c.count) << c.distance;
}

TEST_F(ObjectDrawingTest, DrawSkipsNoLevelAndAParentOfAnotherSkeleton) {
  RecordingEngine engine;
  const Ref<Skeleton> own(new NamedSkeleton);
  const Ref<Skeleton> other(new NamedSkeleton);
  const Ref<LODShape> model = Model(own.Get());
  model->levelCount = 1;
  const Ref<Object> object(new Object(model.Get(), CreationRecord{}, true));
  const Ref<Object> parent(new Object(Model(other.Get()).Get(), CreationRecord{}, true));
  ObjectDrawContext context;
  DrawObjectLevel(engine, *object, kNoDrawLevel, context);
  EXPECT_TRUE(engine.levels.empty());
  context.parent = parent.Get();
  DrawObjectLevel(engine, *object, 0, context);
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_TRUE(engine.levels.empty());
  EXPECT_EQ(recorder_.Texts(vorn::test::Slot::ErrF).size(), 2u);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Error: Skeletons of this and the parent object not matching"));
  context.parent = nullptr;
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_EQ(engine.levels, std::vector<int32_t>{0});
  context.transform.orientation.SetZero();
  DrawObjectLevel(engine, *object, 0, context);
  EXPECT_EQ(engine.levels.size(), 1u);
}

ExportedPolygon Polygon(int vertices) {
  ExportedPolygon polygon;
  polygon.vertexCount = vertices;
  for (int i = 0; i < vertices; ++i) polygon.vertices[i].position = Vector3(static_cast<float>(i % 2), i < 2 ? 0.0f : 1.0f, 0);
  return polygon;
}

TEST_F(ObjectDrawingTest, FlatPolygonsOfFiveVerticesAreReportedAndSkipped) {
  RecordingEngine engine;
  AutoArray<ExportedPolygon> polygons;
  polygons.Add(Polygon(5));
  polygons.Add(Polygon(4));
  DrawPolygons2D(engine, nullptr, polygons);
  ASSERT_EQ(engine.polygons.size(), 1u);
  EXPECT_EQ(engine.polygons[0].size(), 4u);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::LstF, "Bad poly in 2D object <NULL> - <NULL>"));
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Bad poly in 2D object"));
  // The unit square fills 1.02 x 5 of the height around the centre.
  EXPECT_FLOAT_EQ(engine.polygons[0][0].y, (0.5f * 1.02f * 5.0f + 0.5f) * 100.0f);
  EXPECT_FLOAT_EQ(engine.polygons[0][0].z, 0.5f);
}

TEST(ObjectDrawingValues, WindPackingAlphaClassesAndArea) {
  EXPECT_FLOAT_EQ(PackWindElement(0.5f, 1.234f), 1234.4995f);
  EXPECT_FLOAT_EQ(PackWindElement(-0.5f, 1.234f), -1234.4995f);
  EXPECT_FLOAT_EQ(PackWindElement(3.0f, 0.0f), 0.999f);
  struct Case {
    uint32_t flags;
    float alpha;
    bool modelFlag;
    int32_t alphaClass;
  };
  const Case cases[] = {{2, 1, false, 1},         {0, 0.5f, false, 253},    {0x100, 0.95f, false, 254},
                        {0x100, 0.9f, false, 0},  {0x100, 0.5f, true, 0},   {0x100, 0.5f, false, 2}};
  for (const Case& c : cases) EXPECT_EQ(AlphaClassOfFlags(c.flags, c.alpha, c.modelFlag), c.alphaClass) << c.flags;
  const Ref<Object> bare(new Object(nullptr, CreationRecord{}, true));
  EXPECT_EQ(GetAlphaClass(*bare, 0), -1);
  const Ref<Object> object(new Object(Model(nullptr).Get(), CreationRecord{}, true));
  EXPECT_EQ(GetAlphaClass(*object, 0), 255);
  EXPECT_FLOAT_EQ(GetDrawArea(*object), 4.0f);
}

}  // namespace
}  // namespace object_drawing_test
