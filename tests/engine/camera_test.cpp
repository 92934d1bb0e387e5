// The render camera: its defaults, the perspective it keeps, the depth
// scale and planes Adjust derives, and the sphere, box, segment and
// direction tests against those planes.

#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "engine/null_engine/engine_dummy.h"

namespace {

// A camera at the origin looking along +z (x right, y up), near 1, far 100,
// 90 degrees both ways, on the server's 160 x 120 screen.
Camera CameraAlongZ() {
  Camera camera;
  camera.SetDirectionAndUp(Vector3(0, 0, 1), Vector3(0, 1, 0));
  camera.SetPosition(Vector3(0, 0, 0));
  camera.SetPerspective(1.0f, 100.0f, 1.0f, 1.0f, 50.0f, 80.0f, 0.0f);
  EngineDummy engine;
  camera.Adjust(&engine);
  return camera;
}

TEST(CameraTest, ANewCameraHasItsDefaultsAndNoPosition) {
  const Camera camera;
  EXPECT_EQ(camera.Near(), 1.0f);
  EXPECT_EQ(camera.Far(), 100.0f);
  EXPECT_EQ(camera.Left(), 1.0f);
  EXPECT_EQ(camera.Top(), 1.0f);
  EXPECT_EQ(camera.Position().x, -FLT_MAX);
  EXPECT_EQ(camera.Position().z, -FLT_MAX);
  EXPECT_FALSE(camera.HasPosition());
  // Looking along +x with world up makes the x axis (0, 0, -1).
  EXPECT_EQ(camera.Orientation().Direction(), Vector3(1, 0, 0));
  EXPECT_NEAR(camera.Orientation().Aside().z, -1.0f, 1e-6f);
}

TEST(CameraTest, SetPerspectiveKeepsTheHorizontalTangentInRange) {
  const struct {
    float left;
    float stored;
  } cases[] = {{20.0f, 10.0f}, {0.001f, 0.01f}, {0.5f, 0.5f}};
  for (const auto& c : cases) {
    Camera camera;
    camera.SetPerspective(0.5f, 300.0f, c.left, 7.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(camera.Left(), c.stored) << c.left;
    EXPECT_EQ(camera.Top(), 7.0f) << "top is stored unchanged";
    EXPECT_EQ(camera.Near(), 0.5f);
    EXPECT_EQ(camera.ClipParam(), 3.0f);
  }
}

TEST(CameraTest, TheDepthScaleRunsOnAtLeast500MetresWhileTheFarPlaneStaysAtTheFarValue) {
  const Camera camera = CameraAlongZ();
  const float q = 500.0f / 499.0f;
  EXPECT_FLOAT_EQ(camera.Projection().orientation(2, 2), q);
  EXPECT_FLOAT_EQ(camera.Projection().position.z, -q);
  EXPECT_FLOAT_EQ(camera.ScreenProjection().orientation(0, 0), 80.0f);
  EXPECT_FLOAT_EQ(camera.ScreenProjection().orientation(1, 1), -60.0f);
  EXPECT_FLOAT_EQ(camera.PixelAreaFactor(), 4800.0f);
  // The far plane at 100 m: a point at 99.9 m is inside, at 100.1 m outside.
  EXPECT_GT(camera.FarPlane().Distance(Vector3(0, 0, 99.9f)), 0.0f);
  EXPECT_LT(camera.FarPlane().Distance(Vector3(0, 0, 100.1f)), 0.0f);
  EXPECT_NEAR(camera.ClipPlane1().Distance(Vector3(0, 0, 0)), 50.0f, 1e-4f);
  // A far value above the floor scales with 1.01.
  Camera far = camera;
  far.SetPerspective(1.0f, 1000.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
  far.Adjust(nullptr);
  EXPECT_FLOAT_EQ(far.Projection().orientation(2, 2), static_cast<float>(1010.0 / 1009.0));
}

TEST(CameraTest, AZeroTangentHasTheInverseOne) {
  Camera camera;
  camera.SetPerspective(1.0f, 100.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f);
  camera.Adjust(nullptr);
  EXPECT_EQ(camera.InvTop(), 1.0f);
  EXPECT_EQ(camera.Projection().orientation(1, 1), 1.0f);
}

TEST(CameraTest, ASphereTouchingAPlaneCrossesItAndOneTouchingItFromBehindIsOutside) {
  const Camera camera = CameraAlongZ();
  // The near plane lies at z = 1.
  const struct {
    float z;
    uint32_t outside;
    bool crossesNear;
  } cases[] = {
      {3.0f, 0, true},                    // exactly r in front: crossing
      {3.01f, 0, false},                  // beyond r in front: inside
      {-1.0f, camera_clip::kNear, true},  // exactly r behind: outside
      {-0.99f, 0, true},                  // less than r behind: crossing
  };
  for (const auto& c : cases) {
    uint32_t crossing = 0;
    EXPECT_EQ(camera.ClipFlags(Vector3(0, 0, c.z), 2.0f, &crossing) & camera_clip::kNear, c.outside)
        << c.z;
    EXPECT_EQ((crossing & camera_clip::kNear) != 0, c.crossesNear) << c.z;
  }
  // Beside the frustum: outside the right plane only.
  EXPECT_EQ(camera.ClipFlags(Vector3(50, 0, 10), 1.0f), camera_clip::kRight);
  EXPECT_EQ(camera.ClipFlagsFarDistance(Vector3(0, 0, 60), 1.0f, nullptr, 50.0f),
            camera_clip::kFar);
}

TEST(CameraTest, BoxesAreOutsideByTheirFurthestCorner) {
  const Camera camera = CameraAlongZ();
  EXPECT_EQ(camera.ClipFlagsBox({Vector3(-1, -1, 5), Vector3(1, 1, 6)}, camera_clip::kAll), 0u);
  EXPECT_EQ(camera.ClipFlagsBox({Vector3(-1, -1, 101), Vector3(1, 1, 102)}, camera_clip::kAll),
            camera_clip::kFar);
  EXPECT_EQ(camera.ClipFlagsBox({Vector3(-1, -1, 101), Vector3(1, 1, 102)}, camera_clip::kNear), 0u)
      << "only the planes of the mask are tested";

  // A unit box 10 m ahead lies wholly inside every plane: the mask empties.
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(0, 0, 10);
  const CameraBox unit{Vector3(-1, -1, -1), Vector3(1, 1, 1)};
  uint32_t mask = camera_clip::kAll;
  EXPECT_EQ(camera.ClipFlagsOrientedBox(placed, unit, mask), 0u);
  EXPECT_EQ(mask, 0u);
  // A thin box straddling the near plane: that plane stays to be clipped
  // against.
  placed.position = Vector3(0, 0, 1.5f);
  mask = camera_clip::kAll;
  EXPECT_EQ(camera.ClipFlagsOrientedBox(placed, {Vector3(-0.1f, -0.1f, -1), Vector3(0.1f, 0.1f, 1)},
                                        mask),
            0u);
  EXPECT_EQ(mask, camera_clip::kNear);
}

TEST(CameraTest, IsClippedLooksAtTheBoxOnlyForPlanesTheSphereCrosses) {
  const Camera camera = CameraAlongZ();
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(0, 0, 10);
  // A box that would be outside: unseen when the sphere is wholly inside.
  const CameraBox outsideBox{Vector3(0, 0, 500), Vector3(1, 1, 501)};
  uint32_t mask = camera_clip::kAll;
  EXPECT_FALSE(camera.IsClipped(Vector3(0, 0, 10), 1.0f, placed, outsideBox, mask));
  EXPECT_EQ(mask, 0u);
  // A sphere crossing the far plane with its box beyond it: clipped.
  mask = camera_clip::kAll;
  EXPECT_TRUE(camera.IsClipped(Vector3(0, 0, 99), 5.0f, kIdentityMatrix4,
                               {Vector3(-1, -1, 101), Vector3(1, 1, 103)}, mask));
  mask = camera_clip::kAll;
  EXPECT_TRUE(camera.IsClipped(Vector3(0, 0, -10), 1.0f, placed, outsideBox, mask));
}

TEST(CameraTest, SegmentsAreClippedWhenNoPartOfThemIsInside) {
  const Camera camera = CameraAlongZ();
  // Parallel to the near plane and behind it: out at once.
  EXPECT_TRUE(
      camera.IsSegmentClipped(Vector3(-1, 0, -5), Vector3(1, 0, -5), 0.5f, camera.FarPlane()));
  // Parallel and inside: the interval stays.
  EXPECT_FALSE(
      camera.IsSegmentClipped(Vector3(-1, 0, 5), Vector3(1, 0, 5), 0.5f, camera.FarPlane()));
  // From behind the camera into the view.
  EXPECT_FALSE(
      camera.IsSegmentClipped(Vector3(0, 0, -5), Vector3(0, 0, 5), 0.0f, camera.FarPlane()));
  // Crossing behind the camera from one side to the other.
  EXPECT_TRUE(
      camera.IsSegmentClipped(Vector3(-10, 0, -5), Vector3(10, 0, -5), 0.0f, camera.FarPlane()));
  EXPECT_TRUE(
      camera.IsSegmentClippedFarDistance(Vector3(0, 0, 60), Vector3(0, 0, 70), 1.0f, 50.0f));
}

TEST(CameraTest, DirectionsAreTestedAgainstTheNormalsOnly) {
  const Camera camera = CameraAlongZ();
  EXPECT_EQ(camera.DirectionClipFlags(Vector3(0, 0, 1), camera.FarPlane()), camera_clip::kFar);
  EXPECT_EQ(camera.DirectionClipFlags(Vector3(0, 0, -1), camera.FarPlane()),
            camera_clip::kNear | camera_clip::kLeft | camera_clip::kRight | camera_clip::kTop |
                camera_clip::kBottom);
  EXPECT_EQ(camera.DirectionClipFlagsFarDistance(Vector3(1, 0, 0), 10.0f), camera_clip::kRight);
}

}  // namespace
