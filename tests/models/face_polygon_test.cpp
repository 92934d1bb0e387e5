/*
 * Tests the cutting of polygons by planes and by the view frustum, and the building of whole face
 * arrays on top of it. A polygon holds indices into a ClipVertexTable; a cut appends the vertices
 * it makes to that table, so results are read back through the same table the cut was given. The
 * face array tests put faces into FaceData, mark sections as offset ranges over them, and check
 * which faces and sections come out. FlatGround stands in for the terrain when surface sections
 * are laid on the ground.
 */
#include "models/face_polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "models/face_array.h"
#include "models/face_data.h"
#include "models/scene_view.h"
#include "models/surface_heights.h"

namespace {

ClipVertexTable TableOf(const std::vector<Vector3>& positions, uint32_t flags = 0) {
  ClipVertexTable table;
  for (const Vector3& p : positions) table.AddVertex(p, flags, 0.0f, 0.0f);
  return table;
}

FacePolygon PolygonOf(std::initializer_list<uint16_t> vertices) {
  FacePolygon polygon;
  for (uint16_t v : vertices) polygon.Add(v);
  return polygon;
}

// Stricter than comparing values: 0.0 and -0.0 are equal as floats but differ here.
bool SameBits(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FacePolygonClip, KeepsWhatLiesInsideThePlane) {
  struct Case {
    const char* what;
    Vector3 normal;
    float distance;
    int expectedCount;
    bool expectedCut;
  };
  // Triangle (0,0,0) (1,0,0) (0,1,0) against the plane normal . p + distance >= 0.
  const Case cases[] = {
      {"wholly inside", {1, 0, 0}, 1.0f, 3, false},
      {"a vertex on the plane is inside", {1, 0, 0}, 0.0f, 3, false},
      {"wholly outside", {1, 0, 0}, -2.0f, 0, true},
      {"one vertex kept", {1, 0, 0}, -0.5f, 3, true},
      {"one vertex cut off", {-1, 0, 0}, 0.5f, 4, true},
      {"NaN distances count as outside", {1, 0, 0}, NAN, 0, true},
  };
  for (const Case& c : cases) {
    ClipVertexTable table = TableOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    FacePolygon out;
    // The return value tells whether anything was removed, so it is true for a polygon wholly
    // outside, where no vertex is made. With x >= 0.5 one corner stays and two are made, giving 3;
    // with x <= 0.5 two stay and two are made, giving 4.
    const bool cut = PolygonOf({0, 1, 2}).ClipByPlane(table, out, c.normal, c.distance);
    EXPECT_EQ(out.Count(), c.expectedCount) << c.what;
    EXPECT_EQ(cut, c.expectedCut) << c.what;
    for (int i = 0; i < out.Count(); ++i)
      EXPECT_GE(c.normal.Dot(table.Position(out.Vertex(i))) + c.distance, -1e-6f) << c.what;
  }
}

TEST(FacePolygonClip, FacesSharingACrossingEdgeMakeTheSameVertexBitForBit) {
  // The edge 1-2 crosses the plane; the triangles walk it in opposite
  // directions.
  ClipVertexTable table =
      TableOf({{-1, 0.3f, 2.7f}, {0.37f, -1.1f, 5.3f}, {0.91f, 2.3f, 1.9f}, {3, 0.7f, 4.1f}});
  // Vertex 1 has a distance of about -1.70 and the other three are positive, so both triangles
  // lose that corner and cut the shared edge. Interpolating from whichever end comes first could
  // round differently in the two and open a gap between neighbouring faces.
  const Vector3 normal{0.31f, 0.17f, -0.93f};
  const float distance = 3.3f;
  FacePolygon a, b;
  PolygonOf({0, 1, 2}).ClipByPlane(table, a, normal, distance);
  PolygonOf({2, 1, 3}).ClipByPlane(table, b, normal, distance);
  std::vector<Vector3> madeByA, madeByB;
  // The table starts with vertices 0 to 3, so a higher index marks one made by a cut.
  for (int i = 0; i < a.Count(); ++i)
    if (a.Vertex(i) > 3) madeByA.push_back(table.Position(a.Vertex(i)));
  for (int i = 0; i < b.Count(); ++i)
    if (b.Vertex(i) > 3) madeByB.push_back(table.Position(b.Vertex(i)));
  ASSERT_FALSE(madeByA.empty());
  bool shared = false;
  for (const Vector3& p : madeByA)
    for (const Vector3& q : madeByB) shared = shared || SameBits(p, q);
  EXPECT_TRUE(shared);
}

TEST(FacePolygonClip, FrustumClipLeavesOnlyTheVisiblePartWithClipBitsCleared) {
  const FrustumDepths depths{1.0f, 100.0f};
  // Crosses the near plane: one vertex behind the camera.
  std::vector<Vector3> positions = {{0, 0, -1}, {0.5f, 0, 5}, {-0.5f, 0.2f, 5}};
  ClipVertexTable table;
  for (const Vector3& p : positions) table.AddVertex(p, PointClipFlags(p, depths), 0, 0);
  FacePolygon polygon = PolygonOf({0, 1, 2});
  polygon.ClipFrustum(table, depths, clip_bits::kAll);
  ASSERT_EQ(polygon.Count(), 4);
  for (int i = 0; i < polygon.Count(); ++i) {
    const uint16_t v = polygon.Vertex(i);
    EXPECT_GE(table.Position(v).z, 1.0f - 1e-5f);
    // This covers the two vertices made on the near plane as well as the two that were kept.
    EXPECT_EQ(table.ClipFlags(v) & clip_bits::kAll, 0u);
  }
}

TEST(FacePolygonClip, ClipByFlagsEmptiesAPolygonAllOutsideOnePlaneWithoutCutting) {
  ClipVertexTable table =
      TableOf({{-5, 0, 1}, {-6, 0, 2}, {-7, 1, 2}}, clip_bits::kLeft | clip_bits::kTop);
  // Vertex 0 loses the top bit, which leaves left as the one plane all three are outside. That
  // shared bit is enough to reject the polygon, and the unchanged table count below shows that
  // nothing was cut.
  table.SetClipFlags(0, clip_bits::kLeft);
  FacePolygon polygon = PolygonOf({0, 1, 2});
  polygon.ClipFrustumByFlags(table, FrustumDepths{}, clip_bits::kAll);
  EXPECT_TRUE(polygon.IsEmpty());
  EXPECT_EQ(table.Count(), 3);
}

TEST(FacePolygonClip, ClipByFlagsCutsOnlyThePlanesTheVerticesCross) {
  const FrustumDepths depths{1.0f, 10.0f};
  std::vector<Vector3> positions = {{0, 0, 5}, {0, 0, 20}, {0.5f, 0, 5}};
  ClipVertexTable table;
  for (const Vector3& p : positions) table.AddVertex(p, PointClipFlags(p, depths), 0, 0);
  FacePolygon polygon = PolygonOf({0, 1, 2});
  polygon.ClipFrustumByFlags(table, depths, clip_bits::kAll);
  ASSERT_EQ(polygon.Count(), 4);
  for (int i = 0; i < polygon.Count(); ++i)
    EXPECT_LE(table.Position(polygon.Vertex(i)).z, 10.0f + 1e-4f);
}

TEST(FacePolygonClip, APolygonThatWouldPass39VerticesIsDroppedAndMarked) {
  // A convex 39-gon; cutting one corner off makes 40 vertices.
  ClipVertexTable table;
  FacePolygon polygon;
  for (int i = 0; i < FacePolygon::kMaxVertices; ++i) {
    const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / FacePolygon::kMaxVertices;
    table.AddVertex({std::cos(angle), std::sin(angle), 0}, 0, 0, 0);
    polygon.Add(static_cast<uint16_t>(i));
  }
  ASSERT_EQ(polygon.Count(), FacePolygon::kMaxVertices);
  EXPECT_FALSE(polygon.Add(0));
  EXPECT_TRUE(polygon.Overflowed());

  // A fresh polygon is needed because the failed Add has marked the first one as overflowed.
  FacePolygon whole;
  for (int i = 0; i < FacePolygon::kMaxVertices; ++i) whole.Add(static_cast<uint16_t>(i));
  FacePolygon out;
  // The plane keeps x <= 0.99. Vertex 0 at x = 1 is outside and its neighbours at about 0.987 are
  // inside, so 38 vertices stay and 2 are made: 40, one too many. The result is emptied rather
  // than cut short.
  whole.ClipByPlane(table, out, {-1, 0, 0}, 0.99f);
  EXPECT_TRUE(out.Overflowed());
  EXPECT_TRUE(out.IsEmpty());
}

TEST(FacePolygonSplit, BothPartsShareTheCutAndAVertexOnThePlaneIsInFront) {
  ClipVertexTable table = TableOf({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}});
  FacePolygon front, back;
  PolygonOf({0, 1, 2, 3}).SplitByPlane(table, front, back, {-1, 0, 0}, 1.0f);
  EXPECT_EQ(front.Count(), 4);
  EXPECT_EQ(back.Count(), 4);
  for (int i = 0; i < back.Count(); ++i) EXPECT_GE(table.Position(back.Vertex(i)).x, 1.0f);

  // The square with its left edge on the plane x >= 0: all in front.
  PolygonOf({0, 1, 2, 3}).SplitByPlane(table, front, back, {1, 0, 0}, 0.0f);
  // Both outputs still held four vertices from the first split, so the empty back part shows that
  // a split replaces old contents.
  EXPECT_EQ(front.Count(), 4);
  EXPECT_TRUE(back.IsEmpty());
}

TEST(FacePolygonTests, BackFacingFromTheCameraAtTheOrigin) {
  ClipVertexTable table = TableOf({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  // This checks that the two windings disagree, not which of them faces the camera.
  EXPECT_NE(PolygonOf({0, 1, 2}).IsBackFacing(table), PolygonOf({0, 2, 1}).IsBackFacing(table));
  EXPECT_FALSE(PolygonOf({0, 1}).IsBackFacing(table));
}

TEST(FacePolygonTests, HorizontalDistanceIsZeroInsideEitherWinding) {
  const Vector3 square[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  EXPECT_EQ(PolygonOf({0, 1, 2, 3}).DistanceXZ2(square, {1, 9, 1}), 0.0f);
  EXPECT_EQ(PolygonOf({3, 2, 1, 0}).DistanceXZ2(square, {1, 9, 1}), 0.0f);
  // The result is a squared distance: the nearest corner is (2, 2), so 3 * 3 + 1 * 1 = 10. With
  // two vertices there is no area, and the next check expects the large value 1e10.
  EXPECT_FLOAT_EQ(PolygonOf({0, 1, 2, 3}).DistanceXZ2(square, {5, 0, 3}), 10.0f);
  EXPECT_EQ(PolygonOf({0, 1}).DistanceXZ2(square, {1, 0, 1}), 1e10f);
}

TEST(FacePolygonTests, InsideTestsWithHeightAndRayParameter) {
  // A ramp rising along x: y = x / 2, plane normal (-0.5, 1, 0).
  const Vector3 ramp[] = {{0, 0, 0}, {0, 0, 2}, {2, 1, 2}, {2, 1, 0}};
  const FacePolygon face = PolygonOf({0, 1, 2, 3});
  float height = 0, slopeX = 0, slopeZ = 0;
  ASSERT_TRUE(face.IsInsideXZ(ramp, {-0.5f, 1, 0}, {1, 0, 1}, &height, &slopeX, &slopeZ));
  EXPECT_FLOAT_EQ(height, 0.5f);
  // The slope along x is -normal.x / normal.y, here 0.5 / 1.
  EXPECT_FLOAT_EQ(slopeX, 0.5f);
  EXPECT_FLOAT_EQ(slopeZ, 0.0f);
  EXPECT_FALSE(face.IsInsideXZ(ramp, {-0.5f, 1, 0}, {3, 0, 1}, nullptr, nullptr, nullptr));

  // A vertical face: inside when no height is asked, refused when one is.
  EXPECT_TRUE(face.IsInsideXZ(ramp, {1, 0.005f, 0}, {1, 0, 1}, nullptr, nullptr, nullptr));
  // Height and slopes divide by normal.y, and at 0.005 the slope would already be -200, so the
  // face is refused once a height is wanted.
  EXPECT_FALSE(face.IsInsideXZ(ramp, {1, 0.005f, 0}, {1, 0, 1}, &height, nullptr, nullptr));

  // Seen along a downward ray the winding that counts is the other one.
  const Vector3 floor[] = {{2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 0, 0}};
  float t = 0;
  EXPECT_TRUE(face.IsInsideAlongRay(floor, {0, -1, 0}, {0, 1, 0}, 0.0f, {1, 3, 1}, &t));
  // The ray starts at y = 3 and falls 1 per unit of t, so it meets the plane y = 0 at 3.
  EXPECT_FLOAT_EQ(t, 3.0f);
  EXPECT_FALSE(face.IsInsideAlongRay(floor, {0, -1, 0}, {0, 1, 0}, 0.0f, {3, 3, 1}, &t));
  // This ray runs within the plane, so it has no single crossing point, and the answer is no even
  // though it starts inside the square.
  EXPECT_FALSE(face.IsInsideAlongRay(floor, {1, 0, 0}, {0, 1, 0}, 0.0f, {1, 0, 1}, &t));
}

TEST(FaceArrayBuild, ClippedCopyKeepsSectionsAndDropsFacesTheTableLacks) {
  Ref<FaceData> faces = new FaceData();
  const uint16_t good[] = {0, 1, 2};
  const uint16_t outside[] = {0, 1, 7};
  const uint16_t behind[] = {3, 4, 5};
  faces->AddFace(good, 3);
  const int32_t second = faces->AddFace(outside, 3);
  faces->AddFace(behind, 3);
  FaceArray source;
  source.faces = faces;
  ShapeSection first;
  first.begin = 0;
  first.end = second;
  ShapeSection rest;
  rest.begin = second;
  rest.end = faces->ByteLength();
  source.sections.Add(first);
  source.sections.Add(rest);

  const FrustumDepths depths{1.0f, 100.0f};
  ClipVertexTable table;
  for (const Vector3& p :
       std::vector<Vector3>{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, -5}, {1, 0, -5}, {0, 1, -5}})
    table.AddVertex(p, PointClipFlags(p, depths), 0, 0);

  FaceArray clipped;
  clipped.BuildClipped(source, table, depths, clip_bits::kAll, false);
  // Only the face naming vertex 7 counts as dropped, since the table has six vertices. The face
  // behind the camera is clipped away without being counted.
  EXPECT_EQ(clipped.droppedFaces, 1);
  ASSERT_EQ(clipped.sections.Size(), 2);
  ASSERT_TRUE(clipped.faces);
  EXPECT_EQ(clipped.faces->faceCount, 1);
  EXPECT_EQ(clipped.sections[0].end, clipped.faces->ByteLength());
  // The second section has lost both its faces but stays as an empty range, so section numbers
  // still match the source.
  EXPECT_EQ(clipped.sections[1].begin, clipped.sections[1].end);

  FaceArray unclipped;
  unclipped.BuildClipped(source, table, depths, 0, false);
  // With no planes to clip against, the face behind the camera survives; the one with the missing
  // vertex still does not.
  EXPECT_EQ(unclipped.faces->faceCount, 2);
}

TEST(FaceArrayBuild, AFaceLongerThanTheWorkingPolygonIsDropped) {
  Ref<FaceData> faces = new FaceData();
  // Every index is 0, which the table has, so the length alone can cause the drop.
  std::vector<uint16_t> many(FacePolygon::kMaxVertices + 1, 0);
  faces->AddFace(many.data(), static_cast<int16_t>(many.size()));
  FaceArray source;
  source.faces = faces;
  ShapeSection section;
  section.end = faces->ByteLength();
  source.sections.Add(section);
  ClipVertexTable table = TableOf({{0, 0, 5}});
  FaceArray clipped;
  clipped.BuildClipped(source, table, FrustumDepths{}, clip_bits::kAll, false);
  EXPECT_EQ(clipped.droppedFaces, 1);
  EXPECT_FALSE(clipped.faces);
}

}  // namespace

namespace {

// Flat ground at height 2 on a 1 m grid.
class FlatGround final : public SurfaceHeights {
 public:
  float TerrainGrid() const override { return 1.0f; }
  float HeightOnGrid(float, float, int) const override { return 2.0f; }
  float SurfaceY(float, float) const override { return 2.0f; }
  float RoadSurfaceWithoutWater(const Vector3&) const override { return -3.4e38f; }
};

TEST(FaceArrayBuild, SurfaceSectionsAreCutIntoTerrainTrianglesAndLaidOnTheGround) {
  // A 2 x 2 m quad in front of the camera: four cells, eight triangles.
  ClipVertexTable table;
  for (const Vector3& p : std::vector<Vector3>{{-1, 0, 5}, {-1, 0, 7}, {1, 0, 7}, {1, 0, 5}})
    table.AddVertex(p, clip_bits::kOnSurface, 0, 0);
  Ref<FaceData> faces = new FaceData();
  const uint16_t quad[] = {0, 1, 2, 3};
  faces->AddFace(quad, 4);
  FaceArray source;
  source.faces = faces;
  ShapeSection surface;
  surface.end = faces->ByteLength();
  // This value gets the section cut and laid on the ground. The second section covers the same
  // quad with 0 here and must keep its four corners.
  surface.special = 0x2;
  source.sections.Add(surface);
  ShapeSection plain = surface;
  plain.special = 0;
  source.sections.Add(plain);

  FaceArray built;
  built.BuildSurfaceClipped(source, table, FlatGround{}, SceneViewValues{}, 0.0f);
  EXPECT_EQ(built.droppedFaces, 0);
  ASSERT_TRUE(built.faces);
  ASSERT_EQ(built.sections.Size(), 2);
  // Each piece lies in one cell on one side of its diagonal; together they
  // cover the quad.
  int32_t surfaceFaces = 0;
  float area = 0.0f;
  for (int32_t offset = built.sections[0].begin; offset < built.sections[0].end;
       offset = built.faces->NextFace(offset)) {
    const int32_t n = built.faces->VertexCountAt(offset);
    // Corners lie on cell borders, where floor could pick the neighbouring cell; the mean of a
    // piece's corners lies inside the piece and settles which cell it belongs to.
    Vector3 centre{0, 0, 0};
    for (int32_t i = 0; i < n; ++i)
      centre += table.Position(built.faces->VertexAt(offset, i)) * (1.0f / n);
    const float cellX = std::floor(centre.x), cellZ = std::floor(centre.z);
    // The diagonal joins (cellX + 1, cellZ) to (cellX, cellZ + 1), so x + z is constant along it.
    // In cell (0, 5) that sum is 6, and a centre at (0.33, 5.33) lies below it.
    const bool lowerTriangle = centre.x + centre.z < cellX + 1 + cellZ;
    float pieceArea = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      const Vector3& p = table.Position(built.faces->VertexAt(offset, i));
      const Vector3& q = table.Position(built.faces->VertexAt(offset, (i + 1) % n));
      EXPECT_FLOAT_EQ(p.y, 2.0f);
      EXPECT_GE(p.x, cellX - 1e-5f);
      EXPECT_LE(p.x, cellX + 1 + 1e-5f);
      EXPECT_GE(p.z, cellZ - 1e-5f);
      EXPECT_LE(p.z, cellZ + 1 + 1e-5f);
      if (lowerTriangle)
        EXPECT_LE(p.x + p.z, cellX + 1 + cellZ + 1e-5f);
      else
        EXPECT_GE(p.x + p.z, cellX + 1 + cellZ - 1e-5f);
      // These are the signed terms of the shoelace formula. Pieces wound in opposite ways would
      // cancel in the total, so reaching 4 also shows that they share one winding.
      pieceArea += 0.5f * (p.x * q.z - q.x * p.z);
    }
    // Cuts along the quad's own edges leave pieces without area.
    if (std::fabs(pieceArea) > 1e-6f) ++surfaceFaces;
    area += pieceArea;
  }
  EXPECT_EQ(surfaceFaces, 8);
  EXPECT_NEAR(std::fabs(area), 4.0f, 1e-4f);
  EXPECT_EQ(built.faces->VertexCountAt(built.sections[1].begin), 4);
}

}  // namespace
