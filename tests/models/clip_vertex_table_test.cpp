/*
 * Takes a table of vertices through the steps of software transform and lighting: filling from a
 * level or by hand, clip flags, interpolation between two vertices, projection and lighting.
 * Tables share three global pools of storage; one table at a time can hold them, and others use
 * memory of their own. Init has to come before Light, since it places the level's vertices that
 * Light then colours. The lighting tests also compare the reported errors, which a recording set
 * of frame functions collects.
 */
#include "models/clip_vertex_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/scene_view.h"
#include "models/shape.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A level of the vertices at the positions, each with the flags.
Ref<Shape> VerticesLevel(const std::vector<Vector3>& positions, uint32_t flags) {
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  // Every vertex has the coordinates 0.25 and 0.75; the lighting test finds the 0.25 again in u1.
  for (const Vector3& p : positions) builder.Vertex(p, 0.25f, 0.75f, flags);
  // Comes after the last vertex, so that the hints take all of them into account.
  level->UpdateHints();
  return level;
}

// The pools count as free only when none of the three is in use, so a table that gave back just
// one or two would be noticed.
bool PoolsFree() {
  return !ClipPositionPool().InUse() && !ClipVertexPool().InUse() && !ClipFlagPool().InUse();
}

TEST(ClipVertexTablePools, OrdinaryLevelsTakeThePoolsAndLargerOnesLeaveThemFree) {
  // The pools are global: a table left alive elsewhere would spoil each check below, so the test
  // stops here if they are taken.
  ASSERT_TRUE(PoolsFree());
  {
    // The inner block ends the lives of both tables, which is what gives the pools back.
    ClipVertexTable table;
    for (int i = 0; i < 10; ++i) table.AddVertex({0, 0, 1}, 0, 0, 0);
    EXPECT_TRUE(table.HoldsPools());
    EXPECT_FALSE(PoolsFree());
    // A second table meanwhile takes memory of its own.
    ClipVertexTable second;
    second.AddVertex({0, 0, 1}, 0, 0, 0);
    EXPECT_FALSE(second.HoldsPools());
  }
  EXPECT_TRUE(PoolsFree());

  // 1100 vertices are more than the pools hold, so Init uses separate memory from the start.
  std::vector<Vector3> many(1100, Vector3(0, 0, 5));
  const Ref<Shape> level = VerticesLevel(many, 0);
  ClipVertexTable table;
  table.Init(nullptr, *level, kIdentityMatrix4, SceneViewValues{});
  EXPECT_EQ(table.Count(), 1100);
  EXPECT_FALSE(table.HoldsPools());
  EXPECT_TRUE(PoolsFree());
  // Growing past the pool gives it back too.
  ClipVertexTable growing;
  // The table begins small enough for the pools; the vertex that no longer fits moves it to memory
  // of its own and frees them.
  for (int i = 0; i < 1025; ++i) growing.AddVertex({0, 0, 1}, 0, 0, 0);
  EXPECT_FALSE(growing.HoldsPools());
  EXPECT_TRUE(PoolsFree());
}

TEST(ClipVertexTable, InterpolatedVerticesBlendCoordinatesAndColoursAndKeepOnlySharedBits) {
  ClipVertexTable table;
  // The flags common to a and b are 0x0100, 0x2 and 0x10000000. Of these the new vertex keeps only
  // 0x0100, since clip bits and the top four bits are dropped; 0x0200 is set in b alone and goes
  // too.
  const int32_t a = table.AddVertex({0, 0, 2}, 0x0100 | 0x2 | 0x10000000, 0.0f, 1.0f);
  const int32_t b = table.AddVertex({2, 0, 6}, 0x0300 | 0x2 | 0x10000000, 1.0f, 0.0f);
  // One colour has only its highest byte set and the other only its lowest, so a blend that let
  // channels run into each other would show.
  table.Vertex(a).diffuse = 0xFF000000u;
  table.Vertex(b).diffuse = 0x000000FFu;
  const int32_t made = table.AddInterpolated(a, b, 0.5f);
  EXPECT_EQ(table.Position(made), Vector3(1, 0, 4));
  EXPECT_EQ(table.ClipFlags(made), 0x0100u);
  EXPECT_FLOAT_EQ(table.U(made), 0.5f);
  EXPECT_FLOAT_EQ(table.Vertex(made).v1, 0.5f);
  EXPECT_EQ(table.Vertex(made).diffuse, 0x80000080u);  // 127.5 rounds up
  // With flags, the clip bits of the new place: beyond a far plane at 3.
  const int32_t flagged = table.AddInterpolatedWithFlags(a, b, 0.5f, FrustumDepths{0.1f, 3.0f});
  // The new vertex lies at depth (2 + 6) / 2 = 4, beyond 3, so the far bit joins the shared
  // 0x0100.
  EXPECT_EQ(table.ClipFlags(flagged), 0x0100u | clip_bits::kFar);
}

TEST(ClipVertexTable, ClipFlagsAreThoseOfTheMaskAVertexIsOutside) {
  const FrustumDepths depths{1.0f, 10.0f};
  ClipVertexTable table;
  // The clip bits a vertex starts with limit which planes it is tested against. The third one lies
  // outside the left plane as well, but carries only the far bit and so ends with that alone.
  table.AddVertex({0, 0, 5}, 0xF0000000u | 0x0100 | clip_bits::kAll, 0, 0);   // inside
  table.AddVertex({0, 0, 20}, 0xF0000000u | 0x0200 | clip_bits::kAll, 0, 0);  // beyond far
  table.AddVertex({-30, 0, 20}, 0xF0000000u | 0x0200 | clip_bits::kFar, 0,
                  0);  // far and left, only far kept
  // Starts at a value that no result here has, to show that the call overwrites it.
  uint32_t andAll = 99;
  // The return value joins the bits of all vertices by OR, andAll by AND: 0, far and far give far
  // for the first and 0 for the second, as vertex 0 is inside.
  EXPECT_EQ(table.ComputeClipFlags(depths, clip_bits::kAll, andAll), clip_bits::kFar);
  EXPECT_EQ(andAll, 0u);
  EXPECT_EQ(table.ClipFlags(0), 0x0100u);
  EXPECT_EQ(table.ClipFlags(1), 0x0200u | clip_bits::kFar);
  EXPECT_EQ(table.ClipFlags(2), 0x0200u | clip_bits::kFar);

  // Mask 0: the clip bits and the top four go, the rest stays.
  EXPECT_EQ(table.ComputeClipFlags(depths, 0, andAll), 0u);
  EXPECT_EQ(table.ClipFlags(1), 0x0200u);
}

TEST(ClipVertexTable, ProjectionMapsCameraSpaceToTheViewportAndLeavesClippedVerticesAside) {
  SceneViewValues view;
  // With these entries x becomes (80x + 80z) / z, y becomes (-60y + 60z) / z and depth (z - 0.5) /
  // z, a viewport of 160 by 120. The vertex (1, 1, 2) lands at 240 / 2 = 120, 60 / 2 = 30 and 1.5
  // / 2 = 0.75, with rhw 1 / 2.
  view.screenProjection.orientation(0, 0) = 80.0f;
  view.screenProjection.orientation(0, 2) = 80.0f;
  view.screenProjection.orientation(1, 1) = -60.0f;
  view.screenProjection.orientation(1, 2) = 60.0f;
  view.screenProjection.orientation(2, 2) = 1.0f;
  view.screenProjection.position.z = -0.5f;
  ClipVertexTable table;
  table.AddVertex({1, 1, 2}, 0, 0, 0);
  // Its left bit is in the mask given to Project, so it gets fixed placeholder values in place of
  // a projection.
  table.AddVertex({0, 0, 2}, clip_bits::kLeft, 0, 0);
  table.AddVertex({100, -100, 1}, 0, 0, 0);
  SoftwareScreen screen;
  table.Project(view, screen, clip_bits::kAll);
  EXPECT_FLOAT_EQ(table.Vertex(0).x, 120.0f);
  EXPECT_FLOAT_EQ(table.Vertex(0).y, 30.0f);
  EXPECT_FLOAT_EQ(table.Vertex(0).z, 0.75f);
  EXPECT_FLOAT_EQ(table.Vertex(0).rhw, 0.5f);
  const TLVertex& aside = table.Vertex(1);
  EXPECT_EQ((std::vector<float>{aside.x, aside.y, aside.z, aside.rhw}),
            (std::vector<float>{0.5f, 0.5f, 1, 1}));
  // Unclamped, this vertex would land at x = 8080 and y = 6060.
  EXPECT_EQ(table.Vertex(2).x, 160.0f);  // clamped to the viewport
  EXPECT_EQ(table.Vertex(2).y, 120.0f);

  // Without clip bits in the mask every vertex is projected; a depth bias
  // maps the depth into the engine's range and pulls it nearer.
  screen.depthBias = 100000;
  screen.depthMinimum = 0.0f;
  screen.depthMaximum = 0.5f;
  table.Project(view, screen, 0);
  EXPECT_FLOAT_EQ(table.Vertex(1).x, 80.0f);
  // The depth 0.75 is mapped into 0 to 0.5 as 0.375, and the bias then scales it by 0.9 to 0.3375.
  EXPECT_FLOAT_EQ(table.Vertex(1).z, (0.5f * -0.25f + 0.5f) * 0.9f);
}

// log_ collects the error texts, so a test can demand the exact message or none at all.
class ClipVertexTableLight : public ::testing::Test {
 protected:
  vorn::test::ReportLogOpen reported_;
  RecordingFrameFunctions log_;
};

TEST_F(ClipVertexTableLight, SoftwareShadowsAreReportedAndLeaveTheVerticesUnlit) {
  const Ref<Shape> level = VerticesLevel({{0, 0, 5}}, 0x4000);
  ClipVertexTable table;
  table.Init(nullptr, *level, kIdentityMatrix4, SceneViewValues{});
  // The 0x40 goes with the shadow message: vertices with the same 0x4000 flag, lit with 0 in its
  // place in a later test, get the other message.
  table.Light(SoftwareLighting{}, *level, 0x40, kIdentityMatrix4, SceneViewValues{}, nullptr);
  EXPECT_EQ(log_.Texts(Slot::ErrF), std::vector<std::string>{"SW TL shadows no longer supported"});
  EXPECT_EQ(table.Vertex(0).diffuse, TLVertex{}.diffuse);
}

TEST_F(ClipVertexTableLight, TheMainLightLightsEachVertexByItsNormal) {
  const Ref<Shape> level = VerticesLevel({{0, 0, 5}}, 0);
  SceneViewValues view;
  view.lightDiffuse = Color(0.5f, 0.25f, 0.0f, 1.0f);
  // Both ambient colours are black, so the result comes from the main light alone.
  view.lightAmbient = Color(0, 0, 0, 1);
  view.lightDirection = Vector3(0, -1, 0);
  SoftwareLighting lighting;
  lighting.ambient = Color(0, 0, 0, 1);
  ClipVertexTable table;
  table.Init(nullptr, *level, kIdentityMatrix4, view);
  table.Light(lighting, *level, 0, kIdentityMatrix4, view, nullptr);
  // Normalised to the largest channel; alpha packed as 255.
  EXPECT_EQ(table.Vertex(0).diffuse, 0xFFFF8000u);
  EXPECT_EQ(table.Vertex(0).specular, 0xFF000000u);
  EXPECT_NEAR(table.Vertex(0).u1, 0.25f, 1e-3f);
  // Lit from below the upward normal gets nothing.
  view.lightDirection = Vector3(0, 1, 0);
  // Lighting the same table again overwrites the colours of the first pass.
  table.Light(lighting, *level, 0, kIdentityMatrix4, view, nullptr);
  EXPECT_EQ(table.Vertex(0).diffuse, 0xFF000000u);
  EXPECT_TRUE(log_.Texts(Slot::ErrF).empty());
}

TEST_F(ClipVertexTableLight, DistanceFadedVerticesFadeByDistanceAndMixedModesAreReported) {
  const Ref<Shape> level = VerticesLevel({{0, 0, 100}}, clip_bits::kLightingDistanceFaded);
  SceneViewValues view;
  view.lightDiffuse = Color(1, 1, 1, 1);
  SoftwareLighting lighting;
  lighting.screenWidth = 64;  // k = 0.1 at a tangent of 1
  ClipVertexTable table;
  table.Init(nullptr, *level, kIdentityMatrix4, view);
  table.Light(lighting, *level, 0, kIdentityMatrix4, view, nullptr);
  // f = 100 / 100 = 1, alpha 0.1; the colour 0.5 normalised into alpha.
  EXPECT_EQ(table.Vertex(0).diffuse, 0x0DFFFFFFu);
  EXPECT_TRUE(log_.Texts(Slot::ErrF).empty());

  const Ref<Shape> mixed = VerticesLevel({{0, 0, 100}}, 0x4000);
  ClipVertexTable other;
  other.Init(nullptr, *mixed, kIdentityMatrix4, view);
  other.Light(lighting, *mixed, 0, kIdentityMatrix4, view, nullptr);
  EXPECT_EQ(log_.Texts(Slot::ErrF), std::vector<std::string>{"Mixed SW ligting - obsolete"});
}

TEST_F(ClipVertexTableLight, PositionsGoThroughTheMatrixAndLegacyModesAreReported) {
  Matrix4 move = kIdentityMatrix4;
  move.position = Vector3(0, 0, 10);
  const Ref<Shape> level = VerticesLevel({{1, 2, 3}}, 0x0100);
  ClipVertexTable table;
  table.Init(nullptr, *level, move, SceneViewValues{});
  EXPECT_EQ(table.Position(0), Vector3(1, 2, 13));
  // Only this group of flag bits is compared; it has to come through Init unchanged.
  EXPECT_EQ(table.ClipFlags(0) & 0x0F00u, 0x0100u);
  EXPECT_TRUE(log_.Texts(Slot::ErrF).empty());

  // Animated positions replace the level's.
  AutoArray<Vector3> animated;
  animated.Add(Vector3(0, 0, 1));
  // A second Init refills the same table. The animated list is read by vertex index, and the
  // matrix still applies: depth 1 becomes 11.
  table.Init(&animated, *level, move, SceneViewValues{});
  EXPECT_EQ(table.Position(0), Vector3(0, 0, 11));

  const Ref<Shape> facing = VerticesLevel({{1, 0, 0}}, clip_bits::kPositionFacing);
  SceneViewValues view;
  view.tanHalfWidth = 0.5f;
  table.Init(nullptr, *facing, move, view);
  EXPECT_EQ(log_.Texts(Slot::ErrF), std::vector<std::string>{"Obsolete"});
  // The old mode is reported, yet the vertex is still placed, at depth 0 + 10.
  EXPECT_FLOAT_EQ(table.Position(0).z, 10.0f);
}

}  // namespace
