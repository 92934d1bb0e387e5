/*
 * Checks how a level's faces are cut along the terrain grid and its vertices laid on the ground.
 * Each test builds a small level, closes it with one set of face properties, splits it over a
 * simple artificial ground and then examines the faces, sections and vertex heights that remain.
 * The ground is a plane, so expected heights follow directly from x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "models/face_polygon.h"
#include "models/shape.h"
#include "models/surface_heights.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;

// A ramp y = 0.5 x on a 1 m grid, with a roadway at y = 10 over x < 0.
class RampGround final : public SurfaceHeights {
 public:
  float TerrainGrid() const override { return 1.0f; }
  float HeightOnGrid(float x, float, int) const override { return 0.5f * x; }
  float SurfaceY(float x, float) const override { return 0.5f * x; }
  // Where there is no roadway the answer is a huge negative height, so that taking the higher of
  // terrain and roadway picks the terrain.
  float RoadSurfaceWithoutWater(const Vector3& p) const override {
    return p.x < 0.0f ? 10.0f : -3.4e38f;
  }
};

// A level may have no face list at all, which counts as zero faces.
int32_t FaceCount(const Shape& level) {
  return level.Faces() != nullptr ? level.Faces()->faceCount : 0;
}

const RampGround kGround;

TEST(SurfaceSplit, AFaceInOneCellGivesAtMostTwoFacesAlongItsDiagonal) {
  struct Case {
    const char* what;
    std::vector<Vector3> triangle;
    int32_t faces;
  };
  // Both triangles lie in the cell from x = 1 to 2 and z = 0 to 1, whose diagonal is where x - 1 +
  // z = 1. In the first, the corners give 0.2, 1.0 and 1.4, so it is cut in two; in the second,
  // 0.2, 0.5 and 0.5, so it stays whole.
  const Case cases[] = {
      {"crossing the diagonal", {{1.1f, 0, 0.1f}, {1.1f, 0, 0.9f}, {1.9f, 0, 0.5f}}, 2},
      {"below the diagonal", {{1.1f, 0, 0.1f}, {1.1f, 0, 0.4f}, {1.4f, 0, 0.1f}}, 1},
  };
  for (const Case& c : cases) {
    Shape level;
    LevelBuilder build(level);
    for (const Vector3& p : c.triangle) build.Vertex(p);
    build.Face({0, 1, 2});
    build.Close(PolyProperties{});
    level.SurfaceSplit(kGround, kIdentityMatrix4, 0.0f, 0.0f, nullptr, true, 0, "road.p3d");
    EXPECT_EQ(FaceCount(level), c.faces) << c.what;
    EXPECT_EQ(level.Sections().Size(), 1) << c.what;
    // The loop also covers vertices added by the cuts, which must lie on the ramp like the ones
    // given.
    for (int32_t v = 0; v < level.VertexCount(); ++v) {
      const Vector3& p = level.Data()->positions[v];
      EXPECT_FLOAT_EQ(p.y, 0.5f * p.x) << c.what;
    }
  }
}

TEST(SurfaceSplit, OutsideTheRectangleNothingIsLeftAndNoVertexMoves) {
  Shape level;
  LevelBuilder build(level);
  build.Vertex({5.2f, 0, 5.2f}, 0, 0, clip_bits::kOnSurface);
  build.Vertex({5.2f, 0, 5.8f});
  build.Vertex({5.8f, 0, 5.2f});
  build.Face({0, 1, 2});
  build.Close(PolyProperties{});
  const int32_t rectangle[4] = {0, 0, 2, 2};
  level.SurfaceSplit(kGround, kIdentityMatrix4, 0.0f, 0.0f, rectangle, true, 0, "road.p3d");
  EXPECT_EQ(FaceCount(level), 0);
  EXPECT_EQ(level.Sections().Size(), 0);
  // The terrain at x = 5.2 is 2.6 high, so a height of 0 shows that the vertex was left alone. Its
  // surface flag is cleared all the same.
  EXPECT_FLOAT_EQ(level.Data()->positions[0].y, 0.0f);
  EXPECT_EQ(level.Data()->clipFlags[0] & clip_bits::kSurfaceMask, 0u);
}

TEST(SurfaceSplit, VerticesRestOnTheTerrainUnderTheTransformWithOffsetAndScale) {
  Shape level;
  LevelBuilder build(level);
  build.Vertex({0.1f, 1, 0.1f});
  build.Vertex({0.1f, 1, 0.3f});
  build.Vertex({0.3f, 1, 0.1f});
  build.Face({0, 1, 2});
  build.Close(PolyProperties{});
  Matrix4 place = kIdentityMatrix4;
  place.position = {4, 0, 0};
  level.SurfaceSplit(kGround, place, 0.25f, 2.0f, nullptr, true, 0, "road.p3d");
  // In world coordinates the triangle spans x from 4.1 to 4.3, within one cell and on one side of
  // its diagonal, so no cut divides it.
  ASSERT_EQ(FaceCount(level), 1);
  // World x 4.1: terrain 2.05, plus 1 x 2 plus 0.25.
  EXPECT_NEAR(level.Data()->positions[0].y, 4.3f, 1e-5f);
}

TEST(SurfaceSplit, TracksRestOnTheHigherOfTerrainAndRoadway) {
  Shape level;
  LevelBuilder build(level);
  build.Vertex({-0.8f, 0, 0.1f});
  build.Vertex({-0.8f, 0, 0.3f});
  build.Vertex({-0.6f, 0, 0.1f});
  build.Face({0, 1, 2});
  build.Close(PolyProperties{});
  level.SurfaceSplitTrack(kGround, kIdentityMatrix4, 0.0f, 0.0f, nullptr, false, 0, "track.p3d");
  // At x = -0.8 the ramp is at -0.4 and the roadway at 10, so the roadway wins.
  EXPECT_FLOAT_EQ(level.Data()->positions[0].y, 10.0f);
}

TEST(SurfaceSplit, NeighboursShareTheVertexOnTheirCommonEdgeUnlessExact) {
  // Two triangles sharing the edge 1-2 (along z at x 0.5 to 1.5), which the
  // grid line x = 1 crosses.
  for (const bool exact : {false, true}) {
    Shape level;
    LevelBuilder build(level);
    build.Vertex({0.2f, 0, 0.3f});
    build.Vertex({0.5f, 0, 0.2f});
    build.Vertex({1.5f, 0, 0.2f});
    build.Vertex({1.4f, 0, 0.02f});
    build.Face({0, 1, 2});
    build.Face({2, 1, 3});
    build.Close(PolyProperties{});
    level.SurfaceSplit(kGround, kIdentityMatrix4, 0.0f, 0.0f, nullptr, exact, 0, "road.p3d");
    int32_t onEdge = 0;
    // The first four vertices are those given, so only added ones are examined. The position test
    // picks the crossing with x = 1 at z = 0.2 and leaves out crossings with cell diagonals. In
    // exact mode each triangle keeps its own copy.
    for (int32_t v = 4; v < level.VertexCount(); ++v) {
      const Vector3& p = level.Data()->positions[v];
      if (std::fabs(p.x - 1.0f) < 1e-5f && std::fabs(p.z - 0.2f) < 1e-5f) ++onEdge;
    }
    EXPECT_EQ(onEdge, exact ? 2 : 1) << (exact ? "exact" : "merged");
  }
}

TEST(SurfaceSplit, APolygonTheCutsWouldTakePast39VerticesIsDroppedWithOneLine) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  Shape level;
  LevelBuilder build(level);
  std::vector<uint16_t> ring;
  // A convex 39-gon with one vertex just over the grid line x = 1: the cut
  // keeps 38 of its vertices and adds two.
  for (int i = 0; i < FacePolygon::kMaxVertices; ++i) {
    // The first vertex lies at x = 0.553 + 0.45 = 1.003, and its neighbours at about 0.997, just
    // short of the line. The larger part would thus have 38 + 2 = 40 vertices, one over the limit.
    const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / FacePolygon::kMaxVertices;
    build.Vertex({0.553f + 0.45f * std::cos(angle), 0, 0.5f + 0.45f * std::sin(angle)});
    ring.push_back(static_cast<uint16_t>(i));
  }
  level.Faces()->AddFace(ring.data(), static_cast<int16_t>(ring.size()));
  build.Close(PolyProperties{});
  level.SurfaceSplit(kGround, kIdentityMatrix4, 0.0f, 0.0f, nullptr, true, 0, "data\\ring.p3d");
  // Only the corner beyond the line is left.
  EXPECT_EQ(FaceCount(level), 1);
  // Splitting the remaining corner again drops nothing more, so the log must still hold the single
  // line from the first call.
  level.SurfaceSplit(kGround, kIdentityMatrix4, 0.0f, 0.0f, nullptr, true, 0, "data\\ring.p3d");
  ASSERT_EQ(log.Texts(Slot::LstF).size(), 1u);
  EXPECT_TRUE(log.Contains(Slot::LstF, "data\\ring.p3d"));
}

}  // namespace
