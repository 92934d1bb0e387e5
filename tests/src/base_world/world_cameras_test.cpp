/*
 * Checks a world's table of 32 cameras: the record an untouched camera holds, how AllocateCamera
 * picks an index, and what the setters store. Indices run from 0 to 31, and the cases probe just
 * outside that range as well, where lookups give null and setters have no effect. The cases build
 * their own TestWorld, so a camera taken in one cannot disturb the search for a free one in
 * another.
 */
#include <gtest/gtest.h>

#include "src/base_world/camera.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

TEST(WorldCameras, CamerasStartAsTheDefaultRecord) {
  test::TestWorld world;
  const WorldCamera& camera = *world.Camera(31);
  EXPECT_EQ(camera.type, kCameraNone);
  EXPECT_EQ(camera.transform, kIdentityMatrix4);
  EXPECT_EQ(camera.fov, 60.0f);
  EXPECT_EQ(camera.farPlane, 5000.0f);
  EXPECT_EQ(camera.nearPlane, 0.156f);
  EXPECT_EQ(camera.exposure, 1.0f);
  EXPECT_EQ(world.Camera(32), nullptr);
  EXPECT_EQ(world.Camera(-1), nullptr);
}

TEST(WorldCameras, AllocationTakesTheFirstFreeCameraUntilNoneIsLeft) {
  test::TestWorld world;
  EXPECT_EQ(world.AllocateCamera(3), 3);
  EXPECT_EQ(world.Camera(3)->type, kCameraPerspective);
  world.SetCameraType(3, kCameraOrthographic);
  EXPECT_EQ(world.AllocateCamera(3), 3);
  EXPECT_EQ(world.Camera(3)->type, kCameraOrthographic) << "a used camera keeps its type";
  // Camera 3 is already in use, so the search that -1 asks for yields 0, 1, 2, 4 and so on up to
  // 31. After that both the search and the index 32 give -1.
  for (int32_t expected = 0; expected < 32; ++expected) {
    if (expected == 3) continue;
    EXPECT_EQ(world.AllocateCamera(-1), expected);
  }
  EXPECT_EQ(world.AllocateCamera(-1), -1);
  EXPECT_EQ(world.AllocateCamera(32), -1);
}

TEST(WorldCameras, PlaneSettersTakeTheirOwnDefaultsForZero) {
  struct Case {
    const char* name;
    void (*set)(BaseWorld&, int32_t, float);
    float value;
    float (*read)(const WorldCamera&);
    float stored;
  };
  const auto farPlane = [](const WorldCamera& c) { return c.farPlane; };
  const auto nearPlane = [](const WorldCamera& c) { return c.nearPlane; };
  const auto fov = [](const WorldCamera& c) { return c.fov; };
  // Zero asks for a setter's default, which differs from the starting record: far 0 stores 2000,
  // not 5000, and near 0 stores 0.1, not 0.156. The field of view has no such default and stores
  // 0.
  const Case cases[] = {
      {"far 0", [](BaseWorld& w, int32_t i, float v) { w.SetCameraFarPlane(i, v); }, 0, farPlane,
       2000},
      {"far 300", [](BaseWorld& w, int32_t i, float v) { w.SetCameraFarPlane(i, v); }, 300,
       farPlane, 300},
      {"near 0", [](BaseWorld& w, int32_t i, float v) { w.SetCameraNearPlane(i, v); }, 0,
       nearPlane, 0.1f},
      {"near 2", [](BaseWorld& w, int32_t i, float v) { w.SetCameraNearPlane(i, v); }, 2,
       nearPlane, 2},
      {"fov 0", [](BaseWorld& w, int32_t i, float v) { w.SetCameraVerticalFov(i, v); }, 0, fov, 0},
  };
  for (const Case& c : cases) {
    test::TestWorld world;
    // Set beforehand so that the false read below can only come from the setter, which must drop a
    // projection built from the former value.
    world.Camera(5)->projectionValid = true;
    c.set(world, 5, c.value);
    EXPECT_EQ(c.read(*world.Camera(5)), c.stored) << c.name;
    EXPECT_FALSE(world.Camera(5)->projectionValid) << c.name;
    c.set(world, 32, c.value);  // outside the table: nothing, no crash
    c.set(world, -1, c.value);
  }
}

TEST(WorldCameras, SettingTheTransformAllocatesTheCamera) {
  test::TestWorld world;
  Matrix4 moved = kIdentityMatrix4;
  moved.position = {1, 2, 3};
  world.SetCameraTransform(7, moved);
  EXPECT_EQ(world.CameraTransform(7), moved);
  EXPECT_EQ(world.Camera(7)->type, kCameraPerspective);
  world.SetCamera(8, {4, 5, 6}, {0, 0, 0});
  EXPECT_EQ(world.Camera(8)->transform.orientation, kIdentityMatrix3);
  EXPECT_EQ(world.Camera(8)->transform.position, (Vector3{4, 5, 6}));
  EXPECT_EQ(world.Camera(8)->type, kCameraPerspective);
  world.SetCamera(8, {0, 0, 0}, {90, 0, 0});
  EXPECT_NE(world.Camera(8)->transform.orientation, kIdentityMatrix3);
  // Index 40 allocates nothing, and reading it back gives the identity matrix.
  world.SetCameraTransform(40, moved);
  EXPECT_EQ(world.CameraTransform(40), kIdentityMatrix4);
  EXPECT_TRUE(world.HasCamera(31));
  EXPECT_FALSE(world.HasCamera(32));
}

}  // namespace
}  // namespace zrn
