// The Scene's frame-scoped overlays: infrared lasers by owner, diagnostic
// texts kept by range and drawn on a recording engine, and the physics
// debug drawing landing in the current shape collection as one-frame shapes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "scene/scene.h"
#include "src/physics/debug_shape_sink.h"
#include "src/render/debug_shapes.h"
#include "tests/support/fixed_answer_engine.h"
#include "world/game_globals.h"

namespace {

struct DrawnText {
  // A copy, because the pointer passed to DrawTextScaled need not stay valid after the call.
  std::string text;
  float x;
  float y;
  uint32_t color;
  float size;
};

class RecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  RecordingEngine() : FixedAnswerEngine(1000, 800) {}
  void DrawTextScaled(const PixelPoint& position, const Rect2D&, const TextAttributes& attributes,
                      const char* text) override {
    texts.push_back({text, position.x, position.y, attributes.color, attributes.size});
  }
  // Counts the preparations, as FlushDrawQueue counts the flushes: all texts of a frame are
  // expected to share one of each.
  void PrepareLightDraw() override { ++passes; }
  void FlushDrawQueue() override { ++flushes; }

  std::vector<DrawnText> texts;
  int passes = 0;
  int flushes = 0;
};

class SceneOverlaysTest : public ::testing::Test {
 protected:
  SceneOverlaysTest() : scene_(&engine_, SceneSettingsFiles{}) {
    TheGameGlobals().visibility.currentViewDistance = 1000.0f;
    // At the origin looking along +z.
    Matrix4 placed;
    placed.SetIdentity();
    scene_.SetCameraTransform(placed, Vector3{});
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
    zrn::SetCurrentShapeCollection(&shapes_);
  }
  ~SceneOverlaysTest() override {
    // The current collection is a raw pointer to shapes_, so it is cleared before that member is
    // destroyed; otherwise later debug drawing would write to a dead object.
    zrn::SetCurrentShapeCollection(nullptr);
    TheGameGlobals().visibility = saved_;
  }

  VisibilitySettings saved_ = TheGameGlobals().visibility;
  RecordingEngine engine_;
  Scene scene_;
  zrn::ShapeCollection shapes_;
};

TEST_F(SceneOverlaysTest, ALaserIsKeptByOwnerUntilSetOffOrTheFrameEnds) {
  // Only the addresses of these integers matter: a laser is identified by its owner's pointer, and
  // the values are never read.
  int first = 0;
  int second = 0;
  scene_.SetIRLaser(&first, true, {1, 0, 0}, {0, 0, 1});
  scene_.SetIRLaser(&second, true, {2, 0, 0}, {0, 0, 1});
  scene_.SetIRLaser(&first, true, {3, 0, 0}, {0, 1, 0});
  ASSERT_EQ(scene_.IRLasers().size(), 2u) << "the owner's entry is updated, not added";
  EXPECT_EQ(scene_.IRLasers()[0].origin, (Vector3{3, 0, 0}));
  EXPECT_EQ(scene_.IRLasers()[0].direction, (Vector3{0, 1, 0}));

  int none = 0;
  scene_.SetIRLaser(&none, false, {}, {});
  scene_.SetIRLaser(nullptr, true, {}, {});
  EXPECT_EQ(scene_.IRLasers().size(), 2u)
      << "an owner without a laser and a null owner change nothing";
  scene_.SetIRLaser(&first, false, {}, {});
  ASSERT_EQ(scene_.IRLasers().size(), 1u);
  EXPECT_EQ(scene_.IRLasers()[0].owner, &second) << "the later entries move down";

  // Not in infrared: collected, never drawn, dropped with the frame.
  scene_.DrawIRRays();
  scene_.ClearFrameLists();
  EXPECT_TRUE(scene_.IRLasers().empty());
  EXPECT_EQ(&TheSceneOverlays(), &scene_) << "weapons reach the Scene through the seam";
}

TEST_F(SceneOverlaysTest, ATextIsKeptWithinItsRangeOnlyWhenFinite) {
  // A text must pass every limit: twice n, its own range and the view distance of 1000. With n = 5
  // the first limit is 10 m, so 9 is kept and 11 is not; at 20 m an n of 1000 would do, but the
  // range of 10 refuses it. A NaN distance compares false with any limit, so a test for "too far"
  // alone would let it in.
  const struct {
    const char* name;
    Vector3 position;
    int32_t n;
    float range;
    bool kept;
  } cases[] = {
      {"n 0 at the camera", {0, 0, 0}, 0, 100, true},
      {"n 0 a metre off", {0, 0, 1}, 0, 100, false},
      {"within 2 n", {0, 0, 9}, 5, 100, true},
      {"beyond 2 n", {0, 0, 11}, 5, 100, false},
      {"beyond the range", {0, 0, 20}, 1000, 10, false},
      {"beyond the view distance", {0, 0, 1500}, 1000000, FLT_MAX, false},
      {"not finite", {NAN, 0, 0}, 1000, FLT_MAX, false},
  };
  for (const auto& row : cases) {
    scene_.ClearFrameLists();
    scene_.AddDiagText("t", row.position, row.n, 1, Color(1, 1, 1, 1), row.range);
    EXPECT_EQ(scene_.DiagTexts().size(), row.kept ? 1u : 0u) << row.name;
  }
}

TEST_F(SceneOverlaysTest, AFloodOfTextsIsCutAtOneHundredThousandAFrame) {
  // One more than the limit. Each text is well within its range, so only the limit can turn the
  // last one away.
  for (int i = 0; i < 100001; ++i)
    scene_.AddDiagText("t", {0, 0, 5}, 100, 1, Color(1, 1, 1, 1), FLT_MAX);
  EXPECT_EQ(scene_.DiagTexts().size(), 100000u);
  scene_.ClearFrameLists();
  EXPECT_TRUE(scene_.DiagTexts().empty());
  scene_.AddDiagText("t", {0, 0, 5}, 100, 1, Color(1, 1, 1, 1), FLT_MAX);
  EXPECT_EQ(scene_.DiagTexts().size(), 1u) << "the next frame takes texts again";
}

TEST_F(SceneOverlaysTest, TextsAreDrawnTwiceShadowFirstAndAtMostOneHundredIndependent) {
  scene_.AddDiagText("near", {0, 0, 5}, 1000, 1, Color(1, 0, 0, 1), FLT_MAX);
  scene_.AddDiagText("far", {0, 0, 50}, 1000, 1, Color(0, 1, 0, 0.5f), FLT_MAX);
  // At 5 m it is within every distance limit, so it is missing from the output only because it
  // lies behind the camera.
  scene_.AddDiagText("behind", {0, 0, -5}, 1000, 1, Color(1, 1, 1, 1), FLT_MAX);
  scene_.DrawDiagTexts();
  ASSERT_EQ(engine_.texts.size(), 4u) << "two texts in front, each twice";
  EXPECT_EQ(engine_.texts[0].text, "far") << "the farthest first";
  EXPECT_EQ(engine_.texts[0].color, 0x80000000u) << "half-transparent black";
  // An alpha of 0.5 becomes 0x80 and full green 0xFF. The shadow before it has the same alpha, so
  // it fades together with its text.
  EXPECT_EQ(engine_.texts[1].color, 0x8000FF00u) << "then its own colour as a, r, g, b bytes";
  EXPECT_FLOAT_EQ(engine_.texts[0].x, engine_.texts[1].x + 1.0f);
  EXPECT_FLOAT_EQ(engine_.texts[0].y, engine_.texts[1].y + 1.0f);
  EXPECT_EQ(engine_.texts[3].text, "near");
  EXPECT_NEAR(engine_.texts[3].x, 500.0f, 0.5f) << "straight ahead: the screen's middle";
  EXPECT_TRUE(scene_.DiagTexts().empty()) << "emptied once drawn";
  EXPECT_EQ(engine_.passes, 1);
  EXPECT_EQ(engine_.flushes, 1);

  engine_.texts.clear();
  // 150 texts at depths from 5 to 19.9 m; 100 of them drawn twice make the 200 calls expected.
  for (int i = 0; i < 150; ++i) {
    scene_.AddDiagText("t", {0, 0, 5.0f + static_cast<float>(i) * 0.1f}, 536870911, 1,
                       Color(1, 1, 1, 1), FLT_MAX);
  }
  scene_.DrawDiagTexts();
  EXPECT_EQ(engine_.texts.size(), 200u) << "the walk stops at the hundredth independent text";
}

TEST_F(SceneOverlaysTest, ThePhysicsDebugDrawingMakesOneFrameShapesOnly) {
  zrn::DebugShapeSink& sink = zrn::InstalledDebugShapeSink();
  ASSERT_TRUE(sink.IsPresent()) << "the Scene installs its adapter";
  Matrix4 placed;
  placed.SetTranslation({0, 2, 0});
  const std::shared_ptr<zrn::DebugShape> sphere = sink.MakeSphere(1, 0xFFFFFFFFu, 0);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(shapes_.Count(), 0) << "a kept shape belongs to no collection";
  // Five calls give five shapes in each round. Repeating the round shows that the flush removes
  // them all, including those made without kShapeOnce, as a lasting shape would raise the next
  // count.
  for (int frame = 0; frame < 3; ++frame) {
    // Flags without ONCE still make one-frame shapes.
    sink.Line({0, 0, 0}, {1, 0, 0}, 0xFFFF0000u, 0);
    sink.Box({0, 0, 0}, {1, 1, 1}, 0xFF00FF00u, zrn::kShapeOnce);
    sink.PlacedBox({0, 0, 0}, {1, 1, 1}, placed, 0xFF00FF00u, zrn::kShapeOnce);
    sink.Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0xFF0000FFu, 0);
    sink.DrawInstance(sphere, placed, 0);
    EXPECT_EQ(shapes_.Count(), 5) << "frame " << frame;
    shapes_.FlushShapes(zrn::kShapeFlushMask);
    EXPECT_EQ(shapes_.Count(), 0) << "nothing piles up, frame " << frame;
  }
  // Text takes another way than the shapes: it joins the Scene's diagnostic texts and is subject
  // to their limits.
  sink.Text({0, 0, 3}, "mass 12");
  ASSERT_EQ(scene_.DiagTexts().size(), 1u);
  EXPECT_EQ(scene_.DiagTexts()[0].text, "mass 12");
}

}  // namespace

namespace {

TEST_F(SceneOverlaysTest, APointFadesTowardsTheScreensEdgesAndIsGoneBehind) {
  float x = 0;
  float y = 0;
  EXPECT_FLOAT_EQ(scene_.ScreenEdgeFade({0, 0, 10}, x, y), 1.0f) << "straight ahead";
  EXPECT_FLOAT_EQ(scene_.ScreenEdgeFade({0, 0, -10}, x, y), 0.0f) << "behind";
  // Half the horizontal tangent (1) off the centre at depth 10: v = 1 on x.
  EXPECT_NEAR(scene_.ScreenEdgeFade({10, 0, 10}, x, y), 1.0f - 0.15f / 0.25f, 1e-3f);
  EXPECT_FLOAT_EQ(scene_.ScreenEdgeFade({20, 0, 10}, x, y), 0.0f) << "well off the screen";
}

}  // namespace

namespace {

TEST_F(SceneOverlaysTest, TheNearPlaneMovesOutButNeverBeyondTenMetres) {
  const struct {
    float squaredDistance;
    float largest;
  } cases[] = {{1e6f, 10.0f}, {0.0f, 10.0f}};
  for (const auto& row : cases) {
    // AdjustNearPlane changes the camera, so each row starts again from a near plane of 0.1;
    // otherwise the second would begin with what the first left behind.
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
    scene_.AdjustNearPlane(row.squaredDistance);
    EXPECT_LE(scene_.GetCamera().Near(), row.largest) << row.squaredDistance;
    EXPECT_GE(scene_.GetCamera().Near(), 0.1f) << "never pulled in";
  }
  scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
  // The argument is a squared distance: 4 stands for 2 m, and the near plane has to stay closer
  // than that or it would cut into what is there.
  scene_.AdjustNearPlane(4.0f);
  EXPECT_GT(scene_.GetCamera().Near(), 0.1f) << "nothing closer than 2 m and no ground: pushed out";
  EXPECT_LT(scene_.GetCamera().Near(), 2.0f);
}

}  // namespace

namespace {

TEST_F(SceneOverlaysTest, OnlyNearBeamsInFrontAreDrawnAndAtMostSixteen) {
  // Sized once and never grown, so the elements keep their addresses, which serve as the owners'
  // identities.
  std::vector<int> owners(22);
  // A beam 224 m ahead: beyond the squared 50000.
  scene_.SetIRLaser(&owners[0], true, {0, 0, 224}, {0, 0, 1});
  // Behind the camera and pointing away from the view.
  scene_.SetIRLaser(&owners[1], true, {0, 0, -10}, {0, 0, -1});
  EXPECT_TRUE(scene_.IRBeamsToDraw().empty());
  // Twenty beams ahead, each farther off the eye line than the last.
  for (int i = 0; i < 20; ++i) {
    scene_.SetIRLaser(&owners[2 + i], true, {static_cast<float>(i) * 4.0f, 0, 50}, {0, 0, 1});
  }
  const std::vector<IRBeam> beams = scene_.IRBeamsToDraw();
  ASSERT_EQ(beams.size(), 16u);
  EXPECT_EQ(beams.front().laser->owner, &owners[21]) << "the heaviest first";
  EXPECT_EQ(beams.back().laser->owner, &owners[6]) << "the four lightest left out";
  // The last beam stands 76 m to the side and weighs 0.76. With steps of 4 m the sixteen heaviest
  // are those from 16 to 76 m, owners 6 to 21.
  EXPECT_FLOAT_EQ(beams.front().weight, 0.76f);
}

}  // namespace
