/*
 * Draws levels of one triangle in software and compares the recorded engine calls with the
 * expected ones. One helper builds the triangle at a chosen depth and width, another fills a clip
 * table for it, draws its face array and hands back the calls and face pointers. The last case
 * goes through Shape::Draw instead, which takes its view from the installed SceneView.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/clip_vertex_table.h"
#include "models/face_array.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/shape_draw.h"
#include "tests/models/level_builder.h"
#include "tests/models/recording_engine_link.h"

namespace {

using models_test::RecordingEngineLink;
using Calls = std::vector<std::string>;

// One triangle at the depth given and half as wide (inside the frustum
// when narrower than deep), in one section; its vertices may be clipped by
// every plane, as a read model's are.
Ref<Shape> TriangleAt(float depth, float width, uint32_t sectionFlags = 0) {
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  const auto a = static_cast<uint16_t>(builder.Vertex({-width, 0, depth}, 0, 0, clip_bits::kAll));
  const auto b = static_cast<uint16_t>(builder.Vertex({0, width, depth}, 0, 0, clip_bits::kAll));
  const auto c = static_cast<uint16_t>(builder.Vertex({width, 0, depth}, 0, 0, clip_bits::kAll));
  builder.Face({a, b, c});
  builder.Close(models_test::Surface(nullptr, nullptr, sectionFlags), true);
  level->UpdateHints();
  return level;
}

// The face pointers are compared by address only, to tell the level's own faces from a clipped
// copy. They are not read after the draw.
struct SoftwareDraw {
  Calls calls;
  std::vector<const FaceData*> faces;
};

SoftwareDraw DrawInSoftware(const Shape& level, uint32_t clipMask) {
  RecordingEngineLink engine;
  SceneViewValues view;
  view.nearZ = 1.0f;
  view.farZ = 100.0f;
  ClipVertexTable table;
  // With the identity matrix the level's coordinates are already view coordinates, so a triangle's
  // depth can be held directly against the planes at 1 and 100.
  table.Init(nullptr, level, kIdentityMatrix4, view);
  ShapeDrawCall call;
  call.clipMask = clipMask;
  FaceArray::OfLevel(level).DrawSoftware(call, level, table, view, nullptr);
  return {engine.calls, engine.drawnFaces};
}

TEST(SoftwareDraw, ALevelBeyondTheFarPlaneCallsNoEngineOperation) {
  // Depth 500 lies past the far plane at 100, so the level is dropped before even the prepare
  // call.
  const Ref<Shape> level = TriangleAt(500.0f, 1.0f);
  EXPECT_EQ(DrawInSoftware(*level, clip_bits::kAll).calls, Calls{});
}

TEST(SoftwareDraw, ALevelWhollyInsideDrawsItsOwnFaces) {
  const Ref<Shape> level = TriangleAt(10.0f, 1.0f);
  const SoftwareDraw drawn = DrawInSoftware(*level, clip_bits::kAll);
  const int32_t end = level->Sections()[0].end;
  EXPECT_EQ(drawn.calls, (Calls{"prepare sw", "bias 0", "begin sw", "polygon 0",
                                "sw section 0 " + std::to_string(end), "end sw", "bias 0"}));
  ASSERT_EQ(drawn.faces.size(), 1u);
  EXPECT_EQ(drawn.faces[0], level->Faces());
}

TEST(SoftwareDraw, ALevelCrossingAPlaneDrawsAClippedCopyAndHiddenSectionsNever) {
  // At depth 10 the corners at x = -30 and x = 30 lie outside the frustum, so the faces must be
  // cut.
  const Ref<Shape> level = TriangleAt(10.0f, 30.0f);
  const SoftwareDraw drawn = DrawInSoftware(*level, clip_bits::kAll);
  ASSERT_EQ(drawn.faces.size(), 1u);
  EXPECT_NE(drawn.faces[0], level->Faces());

  // A hidden section is skipped inside the draw: the begin and end calls remain, but no polygon or
  // section call comes between them.
  const Ref<Shape> hidden = TriangleAt(10.0f, 1.0f, 0x400000);
  EXPECT_EQ(DrawInSoftware(*hidden, clip_bits::kAll).calls,
            (Calls{"prepare sw", "bias 0", "begin sw", "end sw", "bias 0"}));
}

// A view for the draw's fallback: the camera at the origin.
class FixedView final : public SceneView {
 public:
  bool Values(SceneViewValues& out) const override {
    out.nearZ = 1.0f;
    out.farZ = 100.0f;
    return true;
  }
  uint8_t FogAt(float) const override { return 0; }
};

TEST(SoftwareDraw, ADrawWithoutAUsableBufferFallsBackToSoftwareOnlyInANegativeContext) {
  FixedView view;
  InstallSceneView(&view);
  const Ref<Shape> level = TriangleAt(10.0f, 1.0f);
  for (const int32_t context : {-1, 0}) {
    RecordingEngineLink engine;
    ShapeDrawCall call;
    call.context = context;
    call.clipMask = clip_bits::kAll;
    level->Draw(call);
    // Context -1 must record calls and context 0 none.
    EXPECT_EQ(engine.calls.empty(), context >= 0) << context;
  }
  // The installed view is a local, so the pointer is cleared before it goes out of scope.
  InstallSceneView(nullptr);
}

}  // namespace
