/*
 * Checks what a BulletManager hands out: collision shapes, its place as the global physics
 * manager, and materials. The shape tests build through the manager, cast the result to the Bullet
 * class, read its dimensions back and return it with DestroyShape. The module test nests two
 * managers to follow which one the global points to. The thread test runs the same create, look up
 * and release loop on two threads against one manager.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>

#include <cmath>
#include <limits>
#include <thread>

#include "src/physics/bullet_manager.h"
#include "src/system/engine.h"

namespace zrn {
namespace {

TEST(ShapeFactoryTest, BoxHalfExtentsAreHalfTheSize) {
  BulletManager manager;
  btCollisionShape* const shape = manager.CreateBoxShape(Vector3(2.0f, 4.0f, 6.0f));
  ASSERT_NE(shape, nullptr);
  const btVector3 half = static_cast<btBoxShape*>(shape)->getHalfExtentsWithMargin();
  EXPECT_FLOAT_EQ(half.x(), 1.0f);
  EXPECT_FLOAT_EQ(half.y(), 2.0f);
  EXPECT_FLOAT_EQ(half.z(), 3.0f);
  const ShapeBounds bounds = manager.GetShapeBounds(*shape);
  EXPECT_NEAR(bounds.values[0], -1.0f, 1e-5f);
  EXPECT_NEAR(bounds.values[5], 3.0f, 1e-5f);
  manager.DestroyShape(shape);
}

TEST(ShapeFactoryTest, CapsuleAndCylinderAxisIsFirstNonZeroOfZXY) {
  BulletManager manager;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vector3 extent;
    int axis;
    float half;
  };
  // The axis is searched in the order z, x, y, and the component found is the half length. (1, 0,
  // 2) gives z with 2 although x is set too; (3, 5, 0) gives x with 3, ahead of the larger y. NaN
  // counts as unset, so (nan, 4, nan) falls through to y.
  const Case cases[] = {
      {Vector3(1.0f, 0.0f, 2.0f), 2, 2.0f},
      {Vector3(3.0f, 5.0f, 0.0f), 0, 3.0f},
      {Vector3(0.0f, 5.0f, 0.0f), 1, 5.0f},
      {Vector3(nan, 4.0f, nan), 1, 4.0f},
  };
  for (const Case& c : cases) {
    auto* const capsule = static_cast<btCapsuleShape*>(manager.CreateCapsuleShape(0.5f, c.extent));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->getUpAxis(), c.axis);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), c.half) << "height is twice the extent";
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.5f);
    manager.DestroyShape(capsule);
    auto* const cylinder = static_cast<btCylinderShape*>(manager.CreateCylinderShape(0.5f, c.extent));
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->getUpAxis(), c.axis);
    const btVector3 half = cylinder->getHalfExtentsWithMargin();
    EXPECT_NEAR(half[c.axis], c.half, 1e-5f);
    // The next axis, wrapping round, lies across the cylinder and so measures the radius: for axis
    // 2 this reads index 0.
    EXPECT_NEAR(half[(c.axis + 1) % 3], 0.5f, 1e-5f);
    manager.DestroyShape(cylinder);
  }
  // With no component set there is no axis to choose, so the result is null and not a sphere-like
  // capsule.
  EXPECT_EQ(manager.CreateCapsuleShape(0.5f, Vector3(0.0f, 0.0f, 0.0f)), nullptr);
  // Sizes from scripts that are not finite make no shape.
  const float infinity = std::numeric_limits<float>::infinity();
  EXPECT_EQ(manager.CreateBoxShape(Vector3(1.0f, nan, 1.0f)), nullptr);
  EXPECT_EQ(manager.CreateSphereShape(infinity), nullptr);
  EXPECT_EQ(manager.CreateCapsuleShape(nan, Vector3(0.0f, 1.0f, 0.0f)), nullptr);
  EXPECT_EQ(manager.CreateCylinderShape(0.5f, Vector3(0.0f, 0.0f, infinity)), nullptr);
  EXPECT_EQ(manager.CreateCylinderShape(0.5f, Vector3(0.0f, 0.0f, 0.0f)), nullptr);
  manager.DestroyShape(nullptr);
}

TEST(PhysicsManagerModuleTest, GlobalFollowsTheLiveManager) {
  {
    BulletManager manager;
    EXPECT_EQ(GetPhysicsManager(), &manager);
    EXPECT_TRUE(manager.IsKindOf(&ModuleSlotType(ModuleSlot::kPhysicsManager)));
    EXPECT_TRUE(manager.IsKindOf(&BulletManager::kTypeInfo));
    EXPECT_STREQ(manager.GetClassName(), "BulletManager");
    {
      // Construction alone moves the global to the newer manager.
      BulletManager second;
      EXPECT_EQ(GetPhysicsManager(), &second);
      // Taking the global back first means that the second manager is no longer the registered one
      // when its scope ends.
      manager.RegisterGlobal();
    }
    EXPECT_EQ(GetPhysicsManager(), &manager) << "destroying another manager leaves the global";
  }
  EXPECT_EQ(GetPhysicsManager(), nullptr);
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// The mesh loader makes shapes and looks materials up on the resource
// loader thread while the main thread does the same.
TEST(PhysicsManagerThreadsTest, ShapesAndMaterialsFromTwoThreads) {
  BulletManager manager;
  const auto work = [&manager](const char* name) {
    for (int round = 0; round < 200; ++round) {
      btCollisionShape* const shape = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
      EXPECT_TRUE(manager.IsLiveShape(shape));
      // The shape stops being live at DestroyShape even though a hold is still out; the hold is
      // given back afterwards.
      manager.HoldShape(shape);
      manager.DestroyShape(shape);
      EXPECT_FALSE(manager.IsLiveShape(shape));
      manager.LetGoShape(shape);
      PhysicsMaterial* const material = manager.GetOrCreateMaterial(name);
      ASSERT_NE(material, nullptr);
      EXPECT_EQ(manager.MaterialOfSlot(manager.MaterialSlot(*material)), material);
      // Both lookups hand out a reference that the caller must release, hence one Release here and
      // one for the found material.
      material->Release();
      if (PhysicsMaterial* const found = manager.FindMaterial(name)) found->Release();
    }
  };
  std::thread loader(work, "material/loaded");
  work("material/main");
  // The join must come before the count, and before the manager that the lambda captured by
  // reference goes out of scope.
  loader.join();
  // The 400 rounds use two names, so repeated creation reuses the entry, and releasing the
  // references does not remove it.
  EXPECT_EQ(manager.MaterialCount(), 2u);
}

}  // namespace
}  // namespace zrn
