/*
 * Checks the transform and camera helpers against Eigen, against values worked out by hand, and
 * against each other. Random inputs come from fixed seeds, so a failing round can be repeated. The
 * camera tests share one 90 degree camera, whose half height equals the distance and so keeps
 * expected corners easy to compute. The last test builds small entity trees and checks the box
 * gathered from their positions.
 */
#include "src/base_world/transform_utils.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <random>

#include "src/base_world/entity_flags.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

// The elements are arbitrary, so the result is generally no rotation. A product that relied on
// unit or perpendicular axes would fail with it.
Matrix4 RandomMatrix(std::mt19937& random) {
  std::uniform_real_distribution<float> value(-3, 3);
  Matrix4 m;
  for (float& element : m.orientation.m) element = value(random);
  m.position = {value(random), value(random), value(random)};
  return m;
}

// The orientation as an Eigen matrix whose rows are the transform's axes.
Eigen::Matrix3f Rows(const Matrix4& m) {
  Eigen::Matrix3f rows;
  for (int i = 0; i < 3; ++i) {
    // Column i of the orientation becomes row i here, which sets the product order used in the
    // test below.
    const Vector3 axis = m.orientation.Column(i);
    rows.row(i) << axis.x, axis.y, axis.z;
  }
  return rows;
}

TEST(OrientationProducts, RotationMultiplyIsTheRowProductAndLeavesThePosition) {
  std::mt19937 random(3);
  for (int round = 0; round < 100; ++round) {
    const Matrix4 m = RandomMatrix(random);
    const Matrix4 rows = RandomMatrix(random);
    // Starting from random content shows that the old orientation is fully replaced, while the
    // saved position must survive.
    Matrix4 out = RandomMatrix(random);
    const Vector3 position = out.position;
    RotationMultiply(out, m, rows);
    // The order matters: a row vector multiplied by this product meets `rows` first and `m`
    // second.
    const Eigen::Matrix3f expected = Rows(rows) * Rows(m);
    EXPECT_TRUE(Rows(out).isApprox(expected, 1e-5f)) << round;
    EXPECT_EQ(out.position, position) << "the position is not written";
  }
  Matrix4 out = kZeroMatrix4;
  out.position = {7, 8, 9};
  const Matrix4 rows = RandomMatrix(random);
  RotationMultiply(out, kIdentityMatrix4, rows);
  // Exact comparison works here, since multiplying by 1 and adding zeros doesn't round.
  EXPECT_EQ(out.orientation, rows.orientation);
  EXPECT_EQ(out.position, (Vector3{7, 8, 9}));
}

TEST(OrientationProducts, EqualityComparesOnlyTheOrientationAndTakesNaNAsEqual) {
  Matrix4 a = kIdentityMatrix4;
  Matrix4 b = kIdentityMatrix4;
  b.position = {1, 2, 3};
  EXPECT_TRUE(Matrix33Equal(a, b));
  // The other matrix holds 1 in this element, so a NaN matches an ordinary number too.
  a.orientation.m[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Matrix33Equal(a, b));
  // Element 8 now differs, 1 against 0.5, and the NaN earlier in `a` must not hide that.
  b.orientation.m[8] = 0.5f;
  EXPECT_FALSE(Matrix33Equal(a, b));
}

TEST(VectorsAndBoxes, DivisionAndOffsetBoxes) {
  Vector3 out;
  DivideByScalar({2, 4, -8}, out, 4);
  EXPECT_EQ(out, (Vector3{0.5f, 1, -2}));
  const Bounds box{{-1, -2, -3}, {1, 2, 3}};
  Bounds moved;
  // The box moves by the offset and then grows by the last argument on both sides. In x that is 10
  // - 1 = 9 to 10 + 1 = 11; with growth 0.5 the y range -2 to 2 becomes -2.5 to 2.5.
  BoxOffsetGrow(moved, {10, 0, -1}, box, 0);
  EXPECT_EQ(moved.maxs[0] - moved.mins[0], 2);
  EXPECT_EQ(moved.mins[0], 9);
  EXPECT_EQ(moved.maxs[2], 2);
  BoxOffsetGrow(moved, {0, 0, 0}, box, 0.5f);
  EXPECT_EQ(moved.mins[1], -2.5f);
  EXPECT_EQ(moved.maxs[1], 2.5f);
}

CameraParams PerspectiveCamera() {
  CameraParams camera;
  camera.type = kCameraPerspective;
  camera.fov = 90;
  camera.nearPlane = 1;
  camera.farPlane = 100;
  camera.transform.position = {5, 0, 0};
  return camera;
}

TEST(CameraVolumes, TheFrustumKeepsToTheCamerasPlanesAndGrowsByTheOffset) {
  const CameraParams camera = PerspectiveCamera();
  Vector3 corners[8];
  // The request of 0.5 to 1000 is narrowed to the camera's own 1 to 100. Corners 0 to 3 lie on the
  // near plane, 4 to 7 on the far one.
  BuildCameraFrustum(camera, 2, 0.5f, 1000, 0, corners);
  // tan 45 = 1: the near plane at 1 is 1 high and 2 wide.
  EXPECT_NEAR(corners[0].x, 5 - 2, 1e-5f);
  EXPECT_NEAR(corners[0].y, 1, 1e-5f);
  EXPECT_NEAR(corners[0].z, 1, 1e-5f) << "the camera's near plane, not the request";
  EXPECT_NEAR(corners[6].z, 100, 1e-4f) << "the camera's far plane";
  // Half the width is aspect times distance, 2 * 100, around the camera's x of 5.
  EXPECT_NEAR(corners[6].x, 5 + 200, 1e-3f);
  EXPECT_NEAR(corners[6].y, -100, 1e-3f);

  Vector3 grown[8];
  BuildCameraFrustum(camera, 2, 0.5f, 1000, 0.25f, grown);
  EXPECT_NEAR(grown[0].z, 0.75f, 1e-5f) << "the near plane comes closer by the offset";
  EXPECT_NEAR(grown[4].z, 100.25f, 1e-4f);
  // Every corner stands out from the axis by at least the offset more than
  // the plain corner at its own distance.
  for (int i = 0; i < 8; ++i) {
    // Near, at 0.75, the half height is 0.75 + 0.25 = 1 and the half width 2 * 0.75 + 0.25 = 1.75.
    // Far, at 100.25, they are 100.5 and 200.75.
    const float distance = grown[i].z;
    const float plainHalfHeight = distance;
    EXPECT_NEAR(std::abs(grown[i].y), plainHalfHeight + 0.25f, 1e-3f) << i;
    EXPECT_NEAR(std::abs(grown[i].x - 5), 2 * distance + 0.25f, 1e-3f) << i;
  }

  CameraParams free = camera;
  free.type = kCameraNone;
  Vector3 untouched[8];
  // A marker value, to show that a camera without a projection type leaves the output alone.
  untouched[0] = {42, 42, 42};
  BuildCameraFrustum(free, 2, 1, 10, 0, untouched);
  EXPECT_EQ(untouched[0], (Vector3{42, 42, 42}));
}

TEST(CameraVolumes, RaysAndPyramidFollowTheCorners) {
  const CameraParams camera = PerspectiveCamera();
  Vector3 rays[8];
  FrustumCornerRays(camera, 1, 1, 50, rays);
  Vector3 corners[8];
  BuildCameraFrustum(camera, 1, 1, 50, 0, corners);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rays[i], corners[i]);
    // The edge from near to far corner spans a depth of 49; scaled by 50/49 it spans 50, the full
    // distance from the eye. The last four entries are thus directions without the camera
    // position, while the first four are points.
    const Vector3 expected = (corners[4 + i] - corners[i]) * (50.0f / 49.0f);
    EXPECT_NEAR(rays[4 + i].x, expected.x, 1e-3f);
    EXPECT_NEAR(rays[4 + i].z, expected.z, 1e-3f);
  }
  Vector3 pyramid[5];
  FrustumPyramid(camera, 1, 500, 2, pyramid);
  // The offset pulls the apex back to z = -2 and pushes the base out to 100 + 2 = 102. That is 104
  // apart, and at 45 degrees the base's half height is 104 as well.
  EXPECT_EQ(pyramid[0], (Vector3{5, 0, -2}));
  EXPECT_NEAR(pyramid[1].z, 102, 1e-4f) << "far plane plus offset";
  EXPECT_NEAR(pyramid[1].y, 104, 1e-3f);
  EXPECT_NEAR(pyramid[3].x, 5 + 104, 1e-3f);
}

TEST(CameraProjections, FallBackForMissingPlanesAndMatchTheBuilders) {
  CameraParams camera = PerspectiveCamera();
  camera.farPlane = 0;
  camera.nearPlane = 0;
  ProjectionRecord record;
  // With no far plane in the camera or in the call, 0.2 and 2000 stand in. The later call passes
  // 300, which replaces the far fallback while the near one stays: 300 / 299.8.
  CameraProjection(camera, record, 1.5f, 0);
  const Matrix44 expected = BuildPerspectiveProjection(90 * 3.14159265f / 180, 1.5f, 0.2f, 2000);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(record.matrix.m[i], expected.m[i]) << i;
  EXPECT_EQ(record.planes, kAllClipPlanes);
  CameraProjection(camera, record, 1.5f, 300);
  EXPECT_FLOAT_EQ(record.matrix(2, 2), 300 / (300 - 0.2f));

  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(0.5f, 2);
  for (int round = 0; round < 50; ++round) {
    CameraParams ortho;
    ortho.type = kCameraOrthographic;
    // For an orthographic camera this field is the height of the view in units, not an angle; the
    // corner below uses half of it. The ranges keep near at 2 or less and far at 50 or more, so
    // they never cross.
    ortho.fov = 10 * value(random);
    ortho.nearPlane = value(random);
    ortho.farPlane = 100 * value(random);
    const float aspect = value(random);
    Matrix44 out;
    RenderTargetProjection(ortho, out, aspect);
    // A point at the far top right corner lands on (1, 1, 1).
    const Eigen::Vector4f corner(ortho.fov * aspect / 2, ortho.fov / 2, ortho.farPlane, 1);
    // The matrix is stored by rows and used with row vectors, hence the RowMajor map and the
    // transposed corner on the left. An orthographic projection leaves w at 1, so no division
    // follows.
    const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(out.m);
    const Eigen::Vector4f projected = corner.transpose() * m;
    EXPECT_NEAR(projected.x(), 1, 1e-4f);
    EXPECT_NEAR(projected.y(), 1, 1e-4f);
    EXPECT_NEAR(projected.z(), 1, 1e-4f);
  }

  camera.type = 7;
  // Stale values on purpose: for an unknown camera type both fields must be cleared, not left over
  // from the previous use of the record.
  record.type = 5;
  record.planes = 5;
  CameraProjection(camera, record, 1, 0);
  EXPECT_EQ(record.type, 0);
  EXPECT_EQ(record.planes, 0u);
}

TEST(TraceBounds, SolidDescendantsWidenTheRootsBoxByTheirPositions) {
  using test::PlacedEntity;
  struct Case {
    const char* name;
    uint32_t rootFlags;
    uint32_t childFlags;
    Bounds expected;
  };
  const uint32_t solid = EntityFlags::kSolid;
  const uint32_t trigger = EntityFlags::kTrigger;
  // The root's position at the origin is in the box whatever its flags. In the second row the
  // child at y = 4 is not solid and adds nothing, yet the walk goes on through it to the
  // grandchild at x = -1.
  const Case cases[] = {
      {"solid root and child", solid, solid, {{0, 0, 0}, {0, 4, 0}}},
      {"trigger root, solid grandchild only", trigger, 0, {{-1, 0, 0}, {0, 0, 0}}},
      {"root neither", 0, solid, {{0, 0, 0}, {0, 4, 0}}},
  };
  for (const Case& c : cases) {
    PlacedEntity root;
    PlacedEntity child;
    PlacedEntity grandchild;
    root.ForceFlags(c.rootFlags);
    child.ForceFlags(c.childFlags);
    grandchild.ForceFlags(solid);
    ASSERT_TRUE(Entity::AddChild(root, child, 0));
    ASSERT_TRUE(Entity::AddChild(child, grandchild, 0));
    // A placed entity stores just its own world position, so moving the child doesn't carry the
    // grandchild along.
    child.SetWorldOrigin({0, 4, 0});
    grandchild.SetWorldOrigin({c.childFlags != 0 ? 0.0f : -1.0f, 0, 0});
    // Starts away from the expected result: a box that was merely widened would keep the 9 in its
    // upper corner.
    Bounds box{{9, 9, 9}, {9, 9, 9}};
    HierarchyTraceBounds(box, root);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(box.mins[i], c.expected.mins[i]) << c.name << " axis " << i;
      EXPECT_EQ(box.maxs[i], c.expected.maxs[i]) << c.name << " axis " << i;
    }
  }
}

}  // namespace
}  // namespace zrn
