// The car's wheel rays: the water states at the ray's ends, the terrain's
// bump at rest and at speed, an object nearer than the terrain, the hit
// normal of an object, rays the terrain lies outside of, and a chassis
// whose transform is no number.

#include "vehicles/ground/car_raycaster.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <memory>

#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "tests/vehicles/ground/car_fixtures.h"

namespace {

using ground_test::CarTest;

// Flat ground of a set height and water level; its bump is a fifth of the
// amplitude asked, as a noise value of 0.7 on a surface of roughness 1.
class FlatGround final : public CarGround {
 public:
  float WaterSurfaceY(const Vector3&) override { return water; }
  bool GroundAt(const Vector3&, float amplitude, Surface& out) override {
    out.height = height;
    out.slopeX = 0.5f;
    out.slopeZ = 0.0f;
    out.bump = 0.2f * amplitude;
    out.dust = 0.8f;
    out.material = nullptr;
    return true;
  }
  float height = 0.4f;
  float water = -FLT_MAX;
};

class CarRaycasterTest : public CarTest {
 protected:
  CarRaycasterTest() {
    UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; };");
    AddFlatGround();
    car_ = &MakeCar("TestCar", Vector3(100.0f, 3.0f, 100.0f));
    zrn::BulletWorld& bullet = static_cast<zrn::BulletWorld&>(*world_);
    caster_ = std::make_unique<CarRaycaster>(bullet.Dynamics(), &bullet.Manager(), ground_, wheels_);
  }
  ~CarRaycasterTest() override {
    if (box_ != nullptr) static_cast<zrn::BulletWorld&>(*world_).Dynamics().removeCollisionObject(box_.get());
  }

  btRigidBody& Chassis() { return car_->Vehicle()->Body(); }

  // A ray per wheel, from 1 m above the ground's origin height to it, at
  // (x, z) = (10 + wheel, 10).
  std::array<zrn::WheelRay, 4> Cast() {
    std::array<zrn::WheelRay, 4> rays;
    for (int i = 0; i < 4; ++i) {
      rays[static_cast<size_t>(i)].from = btVector3(10.0f + static_cast<float>(i), 1.0f, 10.0f);
      rays[static_cast<size_t>(i)].to = btVector3(10.0f + static_cast<float>(i), 0.0f, 10.0f);
    }
    caster_->CollectCandidates(Chassis(), btVector3(9, -1, 9), btVector3(15, 2, 11));
    caster_->CastRays(Chassis(), 1, -1, rays.data(), 4);
    return rays;
  }

  // A fixed box whose top lies at that height under the rays.
  void AddBox(float top) {
    AddFixed(std::make_unique<btBoxShape>(btVector3(4.0f, 0.5f, 4.0f)), top - 0.5f);
  }

  // A square of two triangles, 8 m wide, at that height under the rays: a
  // mesh without a tree, of the concave type the terrain has too.
  void AddFlatMesh(float height) {
    auto mesh = std::make_unique<zrn::BulletTriangleMeshShape>(4, 6);
    mesh->Vertices() = {-4, 0, -4, 4, 0, -4, 4, 0, 4, -4, 0, 4};
    mesh->Indices() = {0, 1, 2, 0, 2, 3};
    btVector3 minimum;
    btVector3 maximum;
    mesh->ComputeBox(minimum, maximum);
    mesh->Finish(minimum, maximum, false);
    AddFixed(std::move(mesh), height);
  }

  void AddFixed(std::unique_ptr<btCollisionShape> shape, float y) {
    boxShape_ = std::move(shape);
    box_ = std::make_unique<btCollisionObject>();
    box_->setCollisionShape(boxShape_.get());
    btTransform place = btTransform::getIdentity();
    place.setOrigin(btVector3(12.0f, y, 10.0f));
    box_->setWorldTransform(place);
    static_cast<zrn::BulletWorld&>(*world_).Dynamics().addCollisionObject(box_.get());
  }

  FlatGround ground_;
  CarWheelGround wheels_;
  Car* car_ = nullptr;
  std::unique_ptr<CarRaycaster> caster_;
  std::unique_ptr<btCollisionShape> boxShape_;
  std::unique_ptr<btCollisionObject> box_;
};

TEST_F(CarRaycasterTest, WaterAtTheRaysEndWadesAndAtItsStartIsUnderWater) {
  struct Case {
    float water;
    int32_t state;
  };
  for (const Case& c : {Case{-FLT_MAX, 0}, Case{-0.01f, 0}, Case{0.0f, 1}, Case{0.5f, 1}, Case{1.0f, 2}}) {
    ground_.water = c.water;
    wheels_ = CarWheelGround{};
    Cast();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wheels_.water[static_cast<size_t>(i)], c.state) << c.water;
    EXPECT_EQ(wheels_.waterContact, c.state != 0) << c.water;
    if (c.state == 1) {
      EXPECT_FLOAT_EQ(wheels_.waterLevel[0], c.water);
    }
  }
}

TEST_F(CarRaycasterTest, TheTerrainBumpGrowsWithSpeedFromNoneAtRest) {
  Chassis().setLinearVelocity(btVector3(0, 0, 0));
  std::array<zrn::WheelRay, 4> rays = Cast();
  ASSERT_GT(rays[0].fraction, 0.0f);
  EXPECT_FLOAT_EQ(rays[0].hitPoint.y(), 0.4f);
  EXPECT_FLOAT_EQ(rays[0].fraction, 0.6f);
  EXPECT_FLOAT_EQ(wheels_.groundHeight[0], 0.4f);
  // No surface material: no dust.
  EXPECT_FLOAT_EQ(wheels_.dust[0], 0.0f);
  // The terrain's slope tilts the normal.
  EXPECT_NEAR(rays[0].hitNormal.x(), -0.5f / std::sqrt(1.25f), 1e-5f);

  // 1 200 kg at 10 m/s: 10 / 1200 x 500, over the cap of 1.
  Chassis().setLinearVelocity(btVector3(0, 0, 10));
  EXPECT_FLOAT_EQ(CarRaycaster::BumpScale(Chassis()), 1.0f);
  rays = Cast();
  EXPECT_FLOAT_EQ(rays[0].hitPoint.y(), 0.6f);
  EXPECT_FLOAT_EQ(wheels_.groundHeight[0], 0.4f);
}

TEST_F(CarRaycasterTest, AnObjectNearerThanTheTerrainWinsWithTheReversedRayAsNormal) {
  AddBox(0.6f);
  const std::array<zrn::WheelRay, 4> rays = Cast();
  // Rays 0 to 3 run at x 10 to 13: all over the box (x 8 to 16).
  EXPECT_NEAR(rays[2].fraction, 0.4f, 1e-5f);
  EXPECT_EQ(rays[2].object, box_.get());
  EXPECT_NEAR(rays[2].hitNormal.y(), 1.0f, 1e-6f);
  EXPECT_NEAR(wheels_.groundHeight[2], 0.6f, 1e-5f);
  EXPECT_FLOAT_EQ(wheels_.dust[2], 0.0f);
}

// Only the terrain takes the terrain's path: a mesh of the same concave
// type is hit as an object.
TEST_F(CarRaycasterTest, AMeshOfTheTerrainsShapeTypeIsHitAsAnObject) {
  AddFlatMesh(0.7f);
  ASSERT_EQ(boxShape_->getShapeType(), FAST_CONCAVE_MESH_PROXYTYPE);
  const std::array<zrn::WheelRay, 4> rays = Cast();
  EXPECT_NEAR(rays[1].fraction, 0.3f, 1e-5f);
  EXPECT_EQ(rays[1].object, box_.get());
  EXPECT_NEAR(wheels_.groundHeight[1], 0.7f, 1e-5f);
}

TEST_F(CarRaycasterTest, TerrainOutsideTheRayGivesNoHit) {
  for (const float height : {1.5f, 1.0f, -0.5f}) {
    ground_.height = height;
    const std::array<zrn::WheelRay, 4> rays = Cast();
    for (const zrn::WheelRay& ray : rays) EXPECT_LT(ray.fraction, 0.0f) << height;
  }
}

TEST_F(CarRaycasterTest, AChassisWhoseTransformIsNoNumberCastsNothing) {
  ground_.water = 0.5f;
  Cast();
  ASSERT_TRUE(wheels_.waterContact);
  btTransform broken = Chassis().getWorldTransform();
  broken.setOrigin(btVector3(std::nanf(""), 3.0f, 100.0f));
  Chassis().setWorldTransform(broken);
  std::array<zrn::WheelRay, 4> rays;
  for (zrn::WheelRay& ray : rays) {
    ray.from = btVector3(10, 1, 10);
    ray.to = btVector3(10, 0, 10);
    ray.fraction = 0.5f;
  }
  caster_->CastRays(Chassis(), 1, -1, rays.data(), 4);
  for (const zrn::WheelRay& ray : rays) {
    EXPECT_LT(ray.fraction, 0.0f);
    EXPECT_EQ(ray.object, nullptr);
  }
  EXPECT_FALSE(wheels_.waterContact);
}

}  // namespace
