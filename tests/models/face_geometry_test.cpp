// Face planes, segment clipping, face areas and bounds, and the walks over
// a skeleton's parent table.

#include "models/face_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/uv_set.h"
#include "models/vertex_encodings.h"
#include "models/vertex_table.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// One face over its own positions.
struct OneFace {
  // The indices run from 0 upwards, so the order of the points is the face's winding. The offset
  // from AddFace is what the geometry functions take to find the face.
  explicit OneFace(std::vector<Vector3> points) {
    for (const Vector3& p : points) positions.Add(p);
    std::vector<uint16_t> indices;
    for (size_t i = 0; i < points.size(); ++i) indices.push_back(static_cast<uint16_t>(i));
    offset = faces.AddFace(indices.data(), static_cast<int16_t>(indices.size()));
  }
  FaceData faces;
  AutoArray<Vector3> positions;
  int32_t offset = 0;
};

// In this order the tests expect a normal pointing up (+y), the opposite of the right-hand cross
// product of successive edges. Reversing the order turns the normal down.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
const std::vector<Vector3> kSquareReversed = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}};

void ExpectVector(const Vector3& got, const Vector3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(FacePlaneTest, APlaneThroughAPointAndTheFacesPlanes) {
  const FacePlane plane = PlaneFromNormalAndPoint({0, 1, 0}, {5, 2, 7});
  ExpectVector(plane.normal, {0, 1, 0});
  EXPECT_FLOAT_EQ(plane.d, -2.0f);
  OneFace raised({{0, 3, 0}, {1, 3, 0}, {1, 3, 1}, {0, 3, 1}});
  const FacePlane face = CalculateFacePlane(raised.faces, raised.offset, raised.positions);
  ExpectVector(face.normal, {0, 1, 0});
  EXPECT_FLOAT_EQ(face.d, -3.0f);
  FacePlane moved{{0, 1, 0}, 100.0f};
  // Here the given normal is kept and d alone is replaced: the stale 100 becomes -3, minus the dot
  // product of the normal with a corner at y = 3.
  SetFacePlaneD(raised.faces, raised.offset, raised.positions, moved);
  EXPECT_FLOAT_EQ(moved.d, -3.0f);
  // Collinear points sum to no normal: the zero plane, as a zero vector
  // stays zero when normalised.
  OneFace line({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  EXPECT_EQ(CalculateFacePlane(line.faces, line.offset, line.positions), FacePlane{});
}

TEST(ClipSegmentTest, TheBoundsNarrowToThePartOnTheInnerSide) {
  const FacePlane up{{0, 1, 0}, 0};
  const struct {
    Vector3 start, end;
    float offset;
    float lower, upper;
  } cases[] = {
      {{0, -1, 0}, {0, 1, 0}, 0, 0.5f, 1.0f},     {{0, 1, 0}, {0, -1, 0}, 0, 0.0f, 0.5f},
      {{0, -1, 0}, {0, 1, 0}, 0.5f, 0.25f, 1.0f}, {{0, 2, 0}, {0, 3, 0}, 0, 0.0f, 1.0f},
      {{0, -1, 0}, {5, -1, 0}, 0, 1.0f, 1.0f},    {{0, 1, 0}, {5, 1, 0}, 0, 0.0f, 1.0f},
  };
  // ClipSegment narrows the bounds it is given, so they restart at 0 and 1 for each case. In the
  // third case the offset of 0.5 makes the end distances -0.5 and 1.5, so the segment enters at
  // 0.5 / 2 = 0.25 and the lower bound rises. A parallel segment outside the plane ends with both
  // bounds at 1, an empty range; one inside keeps 0 to 1.
  for (const auto& c : cases) {
    float lower = 0.0f;
    float upper = 1.0f;
    ClipSegment(up, lower, upper, c.start, c.end, c.offset);
    EXPECT_FLOAT_EQ(lower, c.lower) << c.start.y << " " << c.end.x;
    EXPECT_FLOAT_EQ(upper, c.upper) << c.start.y << " " << c.end.x;
  }
}

TEST(FaceAreaTest, TheSquareInBothWindingsAndTooFewVertices) {
  const struct {
    const std::vector<Vector3>* points;
    Vector3 normalSum;
    float area;
    float projected;
  } cases[] = {
      {&kSquare, {0, 2, 0}, 1.0f, 0.0f},
      {&kSquareReversed, {0, -2, 0}, 1.0f, 1.0f},
  };
  // The normal sum is twice the area long, so a length of 2 gives area 1 in both windings. The
  // projected area depends on direction: the upward square counts as 0 and the downward one as its
  // full 1.
  for (const auto& c : cases) {
    OneFace face(*c.points);
    ExpectVector(FaceNormalSum(face.faces, face.offset, face.positions), c.normalSum);
    EXPECT_FLOAT_EQ(FaceArea(face.faces, face.offset, face.positions), c.area);
    EXPECT_FLOAT_EQ(FaceProjectedArea(face.faces, face.offset, face.positions), c.projected);
  }
  OneFace two({{0, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(FaceArea(two.faces, two.offset, two.positions), 0.0f);
  EXPECT_EQ(FaceProjectedArea(two.faces, two.offset, two.positions), 0.0f);
  Vector3 minimum;
  Vector3 maximum;
  OneFace box({{1, -2, 3}, {-1, 5, 0}, {4, 0, -6}});
  FaceMinMax(box.faces, box.offset, box.positions, minimum, maximum);
  ExpectVector(minimum, {-1, -2, -6});
  ExpectVector(maximum, {4, 5, 3});
}

TEST(FaceAreaTest, TheAreaInTextureSpaceFollowsTheCoordinates) {
  OneFace face(kSquare);
  UVSet uv;
  // InitRange returns the scale that Append needs, so the range is set first. The coordinates span
  // 2 by 1, giving area 2 although the square itself has area 1.
  const UVPair scale = uv.InitRange({0, 0}, {2, 2});
  for (const UVPair pair : {UVPair{0, 0}, UVPair{2, 0}, UVPair{2, 1}, UVPair{0, 1}})
    uv.Append(scale, pair.u, pair.v);
  EXPECT_NEAR(FaceUVArea(face.faces, face.offset, uv), 2.0f, 1e-3f);
}

TEST(InterpolatedVertexTest, TheVertexBetweenTwoBlendsThemAndKeepsTheSharedUserFlags) {
  VertexTable level;
  level.EnsureData();
  const UVPair scale = level.Data()->uv0.InitRange({0, 0}, {1, 1});
  level.AppendVertex({0, 0, 0}, {0, 1, 0}, 0x00000F00u | 0x5u, scale, 0.0f, 0.0f);
  level.AppendVertex({2, 4, 0}, {1, 0, 0}, 0x00000300u | 0x9u, scale, 1.0f, 0.5f);
  // The weight 0.25 moves a quarter of the way from vertex 0 to vertex 1, so x = 0.5 and y = 1. Of
  // the flags, 0xF00 and 0x300 keep their common bits 0x300, while the low bits become 0x3F
  // whatever the two ends had. The blended normal (0.25, 0.75, 0) is shorter than 1 and must be
  // brought back to unit length.
  const int32_t middle = AddInterpolatedVertex(level, 0, 1, 0.25f, true);
  ASSERT_EQ(middle, 2);
  const VertexTableData& data = *level.Data();
  ExpectVector(data.positions[middle], {0.5f, 1.0f, 0.0f});
  EXPECT_EQ(data.clipFlags[middle], 0x00000300u | 0x3Fu);
  EXPECT_NEAR(data.uv0.GetU(middle), 0.25f, 1e-3f);
  EXPECT_NEAR(data.uv0.GetV(middle), 0.125f, 1e-3f);
  const Vector3 normal = UnpackNormal101010(data.normals[middle]);
  EXPECT_NEAR(normal.Size(), 1.0f, 1e-2f);
  EXPECT_GT(normal.y, normal.x);
  // Exact: a new vertex every time.
  EXPECT_EQ(AddInterpolatedVertex(level, 0, 1, 0.25f, true), 3);
}

TEST(HierarchyWalkTest, NodesComeDepthFirstWithTheirChildCounts) {
  // 0 and 3 are roots; 1 and 2 children of 0; 4 a child of 2.
  const std::vector<int32_t> parents = {-1, 0, 0, -1, 2};
  std::vector<uint8_t> counts;
  std::vector<int32_t> order;
  ASSERT_TRUE(HierarchyWalkIndices("m", parents, counts, order));
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 4, 3}));
  // The first count is the number of roots; the rest follow the visiting order, not the node
  // numbers. After the 2 roots come node 0 with 2 children, 1 with 0, 2 with 1, then 4 and 3 with
  // 0.
  EXPECT_EQ(counts, (std::vector<uint8_t>{2, 2, 0, 1, 0, 0}));
  const std::vector<bool> selectedValues = {true, false, true, true, true};
  const bool selected[] = {true, false, true, true, true};
  counts.clear();
  order.clear();
  ASSERT_TRUE(HierarchyWalkSelected("m", parents, selected, counts, order));
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 4, 3}));
  // Leaving out node 1 also lowers its parent's count, so node 0 now has 1 child.
  EXPECT_EQ(counts, (std::vector<uint8_t>{2, 1, 1, 0, 0}));
  (void)selectedValues;
  std::vector<int32_t> named;
  counts.clear();
  ASSERT_TRUE(
      HierarchyWalkNames("m", parents, counts, [&named](int32_t node) { named.push_back(node); }));
  EXPECT_EQ(named, (std::vector<int32_t>{0, 1, 2, 4, 3}));
}

TEST(HierarchyWalkTest, ACycleOrAParentOutOfRangeIsRefusedWithALineNamingTheModel) {
  // The first table is a cycle with no root. The second has a root, but nodes 1 and 2 point at
  // each other, so a walk down from the root never meets them and they must be noticed otherwise.
  // The last two hold a parent past the end and a negative one other than -1.
  const std::vector<int32_t> tables[] = {{1, 0}, {-1, 2, 1}, {-1, 7}, {-1, -5}};
  for (const std::vector<int32_t>& parents : tables) {
    const ReportLinesWhileSilenced lines;
    RecordingFrameFunctions log;
    std::vector<uint8_t> counts;
    std::vector<int32_t> order;
    EXPECT_FALSE(HierarchyWalkIndices("data\\bad.p3d", parents, counts, order));
    EXPECT_TRUE(counts.empty());
    EXPECT_TRUE(order.empty());
    ASSERT_EQ(log.Texts(Slot::LstF).size(), 1u);
    EXPECT_TRUE(log.Contains(Slot::LstF, "data\\bad.p3d"));
  }
}

}  // namespace
