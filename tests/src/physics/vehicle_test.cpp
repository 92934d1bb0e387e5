/*
 * Puts a four-wheeled test car into a Bullet scene, sets its wheel inputs, steps the scene and
 * compares the controller's answers with the wheel records underneath. A scene owns the physics
 * world, the shape manager and the entities. Its AddCar hands back a controller that lives until
 * its entity lets go of it. Most checks follow one order: terrain first, then the car, then enough
 * simulated time to settle, then the measurement. A few skip the stepping and write wheel state by
 * hand or run a single vehicle update, so that one number can be checked apart from the rest of
 * the simulation.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/debug_shape_sink.h"
#include "tests/src/physics/support/test_car.h"

namespace zrn {
namespace vehicle_test {

using test::TestCarScene;

float Speed(const BulletVehicleController& car) { return car.GetVelocity().Size(); }

// GoogleTest builds a new fixture for each test, so no car or terrain carries over. Tests that
// compare several runs make further scenes of their own for the same reason.
class VehicleTest : public testing::Test {
 protected:
  TestCarScene scene;
};

// The suspension is passed as one vector and split into length and direction: (0, -0.3, 0) becomes
// a rest length of 0.3 and a unit direction with y = -1. The radius passed as 0.35 reads back as
// 0.3625, and the later height sums must use that stored value.
TEST_F(VehicleTest, AWheelStandsOnItsSuspensionVector) {
  BulletVehicleController* const car = scene.AddCar({0, 2, 0});
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->AddWheel({0, 0, 0}, {0, -0.3f, 0}, {1, 0, 0}, 0.35f, nullptr, *scene.tyre));
  ASSERT_EQ(car->GetWheelCount(), 5);
  // AddCar already gave the car wheels 0 to 3, so the added one has index 4.
  const btWheelInfo& wheel = car->Vehicle().getWheelInfo(4);
  EXPECT_FLOAT_EQ(wheel.getSuspensionRestLength(), 0.3f);
  EXPECT_FLOAT_EQ(wheel.m_wheelDirectionCS.y(), -1.0f);
  EXPECT_FLOAT_EQ(wheel.m_wheelsRadius, 0.3625f);
  // The default tuning.
  EXPECT_FLOAT_EQ(wheel.m_suspensionStiffness, 20.0f);
  EXPECT_FLOAT_EQ(wheel.m_wheelsDampingCompression, 4.4f);
  EXPECT_FLOAT_EQ(wheel.m_wheelsDampingRelaxation, 2.3f);
  EXPECT_FLOAT_EQ(wheel.m_rollInfluence, 0.1f);
  EXPECT_FLOAT_EQ(wheel.m_maxSuspensionForce, 6000.0f);
  // The rest end: from the chassis body (half a metre below the car's
  // origin), down by the rest length and the radius.
  const Vector3 end = car->GetWheelEndPosition(4);
  // Worked out, the wheel's lowest point lies at y = 0.8375.
  EXPECT_NEAR(end.y, 2.0f - 0.5f - 0.3f - 0.3625f, 1e-5f);
  EXPECT_EQ(car->GetWheelAngularVelocity(4), 0.0f) << "before the first update";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One NaN coordinate is enough to refuse the wheel, and the unchanged count shows that no
  // half-made wheel stays behind.
  EXPECT_FALSE(car->AddWheel({nan, 0, 0}, {0, -0.3f, 0}, {1, 0, 0}, 0.35f, nullptr, *scene.tyre));
  EXPECT_EQ(car->GetWheelCount(), 5);
}

// The wheel axes of the debug drawing: a yellow line from each wheel's
// centre twice the chassis' right axis long, only with flag 0x40.
TEST_F(VehicleTest, TheDebugDrawingShowsEachWheelsAxis) {
  struct Lines final : DebugShapeSink {
    // The sink registers itself for as long as it lives. A failed ASSERT returns from the test
    // early, and the destructor still takes the pointer to this local object out again.
    Lines() { InstallDebugShapeSink(this); }
    ~Lines() override { InstallDebugShapeSink(nullptr); }
    bool IsPresent() const override { return true; }
    void Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) override {
      drawn.push_back({from, to, argb, flags});
    }
    void Box(const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
    void PlacedBox(const Vector3&, const Vector3&, const Matrix4&, uint32_t, uint32_t) override {}
    void Triangle(const Vector3&, const Vector3&, const Vector3&, uint32_t, uint32_t) override {}
    void Text(const Vector3&, std::string_view) override {}
    struct Drawn {
      Vector3 from, to;
      uint32_t argb, flags;
    };
    // Lines are kept in the order they were drawn. The loop below relies on that order being the
    // wheel order.
    std::vector<Drawn> drawn;
  } lines;
  BulletVehicleController* const car = scene.AddCar({0, 2, 0});
  ASSERT_NE(car, nullptr);
  BulletWorld& world = scene.bullet;
  world.DrawControllerDebug(car, 0);
  EXPECT_TRUE(lines.drawn.empty());
  world.DrawControllerDebug(car, 0x40);
  ASSERT_EQ(static_cast<int32_t>(lines.drawn.size()), car->GetWheelCount());
  // The basis column numbered by the right axis is that axis in world space with length 1, so each
  // drawn line has to equal twice this vector.
  const btVector3 right = car->Object().getWorldTransform().getBasis().getColumn(car->Vehicle().getRightAxis());
  for (int32_t i = 0; i < car->GetWheelCount(); ++i) {
    const auto& line = lines.drawn[static_cast<size_t>(i)];
    // Read as ARGB this is full alpha, full red, full green and no blue.
    EXPECT_EQ(line.argb, 0xFFFFFF00u);
    EXPECT_EQ(line.flags, 32u);
    const Vector3 axis = line.to - line.from;
    EXPECT_NEAR(axis.x, 2.0f * right.x(), 1e-5f);
    EXPECT_NEAR(axis.y, 2.0f * right.y(), 1e-5f);
    EXPECT_NEAR(axis.z, 2.0f * right.z(), 1e-5f);
    // From the wheel's centre: its hard point down the suspension.
    const btWheelInfo& wheel = car->Vehicle().getWheelInfo(i);
    // The connection point is stored in chassis space, so the body's transform brings it into the
    // world. The car is level and its suspension points straight down, which is why x and z stay
    // and y alone drops by 0.45.
    btVector3 hardPoint = car->Object().getWorldTransform() * wheel.m_chassisConnectionPointCS;
    EXPECT_NEAR(line.from.x, hardPoint.x(), 1e-4f);
    EXPECT_NEAR(line.from.z, hardPoint.z(), 1e-4f);
    EXPECT_NEAR(line.from.y, hardPoint.y() - 0.45f, 1e-4f) << "a wheel not yet stepped hangs at its rest length";
  }
}

// The car has wheels 0 to 3, so -1, 4 and 1000 cover below the range, just past its end and far
// outside. Setters must do nothing for them, and getters must answer zero, null or false.
TEST_F(VehicleTest, WheelIndicesAndValuesAreChecked) {
  BulletVehicleController* const car = scene.AddCar({0, 2, 0});
  ASSERT_NE(car, nullptr);
  for (const int32_t wheel : {-1, 4, 1000}) {
    car->ApplyEngineForce(wheel, 100.0f);
    car->SetBrake(wheel, 1.0f);
    car->SetSteering(wheel, 0.3f);
    car->SetWheelRadius(wheel, 1.0f);
    WheelContact contact;
    // 7 is a marker that no real result would give, so a write to the struct on the refused call
    // would show.
    contact.suspensionLength = 7.0f;
    EXPECT_FALSE(car->GetWheelContact(wheel, contact));
    EXPECT_EQ(contact.suspensionLength, 7.0f) << "nothing written";
    EXPECT_EQ(car->GetSteering(wheel), 0.0f);
    EXPECT_EQ(car->GetWheelSpin(wheel), 0.0f);
    EXPECT_EQ(car->HasWheelContact(wheel), nullptr);
    EXPECT_FALSE(car->SetWheelMaterial(wheel, scene.tyre));
    EXPECT_EQ(car->GetWheelEndPosition(wheel), Vector3());
  }
  // A null material is refused even for a wheel that exists.
  EXPECT_FALSE(car->SetWheelMaterial(0, nullptr));
  EXPECT_TRUE(car->SetWheelMaterial(0, scene.tyre));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A good value goes in first: if NaN were stored or reset the angle, the 0.2 would be gone. The
  // infinite engine force is checked against the untouched 0 instead.
  car->SetSteering(0, 0.2f);
  car->SetSteering(0, nan);
  car->ApplyEngineForce(0, std::numeric_limits<float>::infinity());
  EXPECT_EQ(car->GetSteering(0), 0.2f);
  EXPECT_EQ(car->Vehicle().getWheelInfo(0).m_engineForce, 0.0f);
}

// Off the ground the expected spin is the rim speed without its sign. On the ground it is the slip
// relative to the ground speed, (5 - 4) / 4 = 0.25. At ground speed 0 that division has no
// meaning, so the rim speed 3 itself is expected, while a rim as slow as 0.12 counts as not
// spinning.
TEST_F(VehicleTest, SpinComparesTheRimWithTheGround) {
  struct Case {
    const char* what;
    float rimSpeed;
    float groundSpeed;
    bool onGround;
    float spin;
  };
  const Case cases[] = {
      {"slow rim on a chassis at rest", 0.12f, 0.0f, true, 0.0f},
      {"in the air", 2.0f, 0.0f, false, 2.0f},
      {"in the air, turning back", -2.0f, 0.0f, false, 2.0f},
      {"on the ground, faster than it", 5.0f, 4.0f, true, 0.25f},
      {"on a chassis at rest", 3.0f, 0.0f, true, 3.0f},
  };
  for (const Case& c : cases) {
    // The cases write straight into wheel records, so each gets its own car. The scene is never
    // stepped, because an update would overwrite these values.
    TestCarScene local;
    BulletVehicleController* const car = local.AddCar({0, 2, 0});
    ASSERT_NE(car, nullptr);
    car->SetWheelRadius(0, 0.4f);
    btWheelInfo& wheel = car->Vehicle().getWheelInfo(0);
    const float step = 0.025f;
    // This inverts rim speed = rotation / step x radius. For 5 m/s it stores 5 / 0.4 x 0.025 =
    // 0.3125 rad, so the radius set above and the step time stored below must match the numbers
    // used here.
    wheel.m_deltaRotation = c.rimSpeed / 0.4f * step;
    BulletRaycastVehicle::State(wheel).stepTime = step;
    BulletRaycastVehicle::State(wheel).contactKind = c.onGround ? 1 : 0;
    car->SetVelocity({0, 0, c.groundSpeed});
    EXPECT_NEAR(car->GetWheelSpin(0), c.spin, 1e-4f) << c.what;
  }
}

// Terrain carries the car but has no entity to report. GetWheelContact therefore returns false and
// leaves the state at 0, yet still fills in the suspension length and the hit point, which callers
// may read.
TEST_F(VehicleTest, TerrainWithoutAnEntityIsNoWheelContact) {
  scene.AddFlatTerrain();
  BulletVehicleController* const car = scene.AddCar({40, 1.2f, 40});
  ASSERT_NE(car, nullptr);
  scene.Run(1.0f);
  // It stands on its wheels.
  // Resting on compressed springs: 1.41 m at rest length.
  const float height = car->GetTransform().position.y;
  EXPECT_GT(height, 1.2f);
  EXPECT_LT(height, 1.41f);
  WheelContact contact;
  EXPECT_EQ(car->HasWheelContact(0), nullptr);
  EXPECT_FALSE(car->GetWheelContact(0, contact));
  EXPECT_EQ(contact.state, 0);
  EXPECT_EQ(contact.suspensionLength, car->GetWheelSuspensionLength(0));
  EXPECT_GT(contact.suspensionLength, 0.1f);
  EXPECT_NEAR(contact.point.y, 0.0f, 0.02f) << "the hit point on the ground";
  EXPECT_GT(car->GetWheelCompression(0), 0.0f) << "it carries the car";
  // The chassis is never a candidate of its own wheels; the terrain is.
  const std::vector<const btCollisionObject*>& candidates = car->Raycaster().Candidates();
  EXPECT_EQ(std::count(candidates.begin(), candidates.end(), &car->Object()), 0);
  // A count of exactly 1 also rules out the terrain being listed twice.
  EXPECT_EQ(std::count(candidates.begin(), candidates.end(), &scene.bullet.Terrain()->Object()), 1);
}

TEST_F(VehicleTest, GroundWithAnEntityIsTheWheelsContact) {
  scene.AddFlatTerrain();
  // The sizes are full edge lengths. Centred at y = 0.1 and 0.2 thick, the slab has its top at
  // 0.2, which is the contact height expected below.
  btCollisionShape* const slab = scene.manager.CreateBoxShape(Vector3(6, 0.2f, 8));
  test::PlacedEntity& ground = scene.NewEntity({40, 0.1f, 40});
  GeometryElement element;
  element.shape = slab;
  ASSERT_NE(scene.world_->CreateStaticBody(&ground, &element, 1), nullptr);
  BulletVehicleController* const car = scene.AddCar({40, 1.4f, 40});
  ASSERT_NE(car, nullptr);
  scene.Run(1.0f);
  EXPECT_EQ(car->HasWheelContact(2), &ground);
  WheelContact contact;
  ASSERT_TRUE(car->GetWheelContact(2, contact));
  EXPECT_EQ(contact.state, 1);
  EXPECT_EQ(contact.groundOwner, &ground);
  EXPECT_NEAR(contact.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(contact.point.y, 0.2f, 0.02f);
  // A value strictly between 0 and 1 means that the wheel's ray met the slab between its two ends.
  EXPECT_GT(contact.rayValue, 0.0f);
  EXPECT_LT(contact.rayValue, 1.0f);
  // The static body goes before its shape, so the shape has no user left when it is destroyed.
  ground.SetPhysicsController(nullptr);
  scene.manager.DestroyShape(slab);
}

// One car goes through settling, driving, steering and braking in turn, and each phase starts from
// the speed the last one left. Moving or shortening a phase shifts the limits of those after it.
TEST_F(VehicleTest, ACarAcceleratesBrakesAndSteers) {
  scene.AddFlatTerrain();
  BulletVehicleController* const car = scene.AddCar({128, 1.4f, 50});
  ASSERT_NE(car, nullptr);
  scene.Run(4.0f);
  EXPECT_LT(Speed(*car), 0.2f) << "settled";
  // Rear-wheel drive for 4 s: about 1.5 m/s^2 from 2 x 900 N on 1,200 kg.
  for (int32_t wheel : {2, 3}) car->ApplyEngineForce(wheel, 900.0f);
  // Without losses, 1.5 m/s^2 over 4 s gives 6 m/s. The limits of 3 and 7 leave room for friction
  // and damping.
  scene.Run(4.0f);
  const float driven = Speed(*car);
  EXPECT_GT(driven, 3.0f);
  EXPECT_LT(driven, 7.0f);
  EXPECT_GT(car->GetVelocity().z, 0.0f) << "forward is +z";
  EXPECT_LT(std::fabs(car->GetVelocity().x), 0.3f) << "straight ahead";
  // Angular speed times the stored radius is the rim speed. It has to reach 80 % of the car's
  // speed, which a locked or sliding wheel would not.
  EXPECT_GT(std::fabs(car->GetWheelAngularVelocity(2) * 0.3625f), 0.8f * driven) << "the wheels roll";

  // Steering the front wheels turns the car off its line.
  for (int32_t wheel : {0, 1}) car->SetSteering(wheel, 0.3f);
  scene.Run(1.5f);
  EXPECT_GT(std::fabs(car->GetVelocity().x), 0.5f);
  EXPECT_GT(car->GetAngularVelocity().SquaredSize(), 0.0f);

  // Brakes on every wheel with no engine force stop it.
  for (int32_t wheel = 0; wheel < 4; ++wheel) {
    // Wheel inputs stay set until they are changed, as the single call above drove the car for 4
    // s. Without this zero the rear wheels would go on pushing against the brakes.
    car->ApplyEngineForce(wheel, 0.0f);
    car->SetSteering(wheel, 0.0f);
    car->SetBrake(wheel, 300.0f);
  }
  scene.Run(4.0f);
  EXPECT_LT(Speed(*car), 0.3f);
}

TEST_F(VehicleTest, ASleepingCarWakesOnlyForEngineForce) {
  scene.AddFlatTerrain();
  BulletVehicleController* const car = scene.AddCar({60, 1.4f, 60});
  ASSERT_NE(car, nullptr);
  // With this switch on, a brake, a steering angle and a small engine force must leave a sleeper
  // asleep. A force of 0.5 does not wake it and 1.5 does, so the limit lies between the two.
  car->SetWheelWakeDisabled(true);
  scene.Run(5.0f);
  ASSERT_FALSE(car->IsActive()) << "it fell asleep";
  const Vector3 parked = car->GetTransform().position;
  car->SetBrake(0, 10.0f);
  car->SetSteering(0, 0.4f);
  car->ApplyEngineForce(2, 0.5f);
  scene.Run(0.5f);
  EXPECT_FALSE(car->IsActive());
  // The comparison can be exact, because a sleeping body is not moved at all.
  EXPECT_EQ(car->GetTransform().position, parked);
  car->ApplyEngineForce(2, 1.5f);
  scene.Run(0.5f);
  EXPECT_TRUE(car->IsActive());

  // With wake-up allowed, any wheel input wakes it.
  TestCarScene other;
  other.AddFlatTerrain();
  BulletVehicleController* const second = other.AddCar({60, 1.4f, 60});
  other.Run(5.0f);
  ASSERT_FALSE(second->IsActive());
  second->SetSteering(0, 0.1f);
  // The steering call itself wakes the car, with no step in between.
  EXPECT_TRUE(second->IsActive());
}

TEST_F(VehicleTest, RemovingTheCarTakesItsVehicleOutOfTheWorld) {
  scene.AddFlatTerrain();
  BulletVehicleController* const car = scene.AddCar({40, 1.2f, 40});
  ASSERT_NE(car, nullptr);
  const int actions = scene.bullet.Dynamics().getNumCollisionObjects();
  // AddCar put the car's entity last in the list. Clearing its controller takes the chassis out of
  // the world, which is why the collision object count falls by one.
  scene.entities.back()->SetPhysicsController(nullptr);
  EXPECT_EQ(scene.bullet.Dynamics().getNumCollisionObjects(), actions - 1);
  scene.Run(0.2f);  // no action is left behind on a deleted vehicle
}

TEST_F(VehicleTest, WheelsOnTheTerrainKnowItsSurface) {
  PhysicsMaterial* const ice = scene.manager.FindMaterial("material/ICE");
  ASSERT_NE(ice, nullptr);
  // The callback answers ice for every place it is asked about, so it does not matter where a
  // wheel touches down.
  scene.AddFlatTerrain([ice](int32_t, int32_t) { return ice; });
  BulletVehicleController* const car = scene.AddCar({40, 1.4f, 40});
  ASSERT_NE(car, nullptr);
  scene.Run(0.5f);
  const BulletRaycastVehicle::WheelState& state = BulletRaycastVehicle::State(car->Vehicle().getWheelInfo(1));
  // Here terrain counts as ground contact even though it has no entity, unlike in GetWheelContact,
  // which reports contacts with an owner.
  EXPECT_EQ(state.contactKind, 1);
  EXPECT_EQ(state.hitMaterial, &static_cast<BulletPhysicsMaterial*>(ice)->Contact());
  // FindMaterial handed out a reference, and this gives it back once the last comparison is done.
  ice->Release();
}

TEST_F(VehicleTest, AWaterSurfaceCarriesTheWheelsAboveTheGround) {
  scene.AddFlatTerrain();
  btCollisionShape* const marker = scene.manager.CreateBoxShape(Vector3(1, 1, 1));
  // The body stands for the water as an owner and nothing else. At y = -50 it is out of reach of
  // the wheels, and the surface height comes from SetWater.
  test::PlacedEntity& water = scene.NewEntity({0, -50, 0});
  GeometryElement element;
  element.shape = marker;
  PhysicsController* const waterBody = scene.world_->CreateStaticBody(&water, &element, 1);
  ASSERT_NE(waterBody, nullptr);
  BulletVehicleController* const car = scene.AddCar({40, 1.7f, 40});
  ASSERT_NE(car, nullptr);
  car->Vehicle().SetWater(0.3f, &static_cast<BulletController*>(waterBody)->Object(), nullptr);
  scene.Run(2.0f);
  WheelContact contact;
  ASSERT_TRUE(car->GetWheelContact(0, contact));
  EXPECT_EQ(contact.state, 2);
  EXPECT_EQ(contact.groundOwner, &water);
  EXPECT_NEAR(contact.point.y, 0.3f, 1e-3f);
  EXPECT_NEAR(contact.normal.y, 1.0f, 1e-6f);
  // Even on uncompressed springs the car would stand at 1.41 on the ground. On a surface 0.3
  // higher the same limit is 1.71, so 1.45 separates the two.
  EXPECT_GT(car->GetTransform().position.y, 1.45f) << "above where it stands on the ground";
  water.SetPhysicsController(nullptr);
  scene.manager.DestroyShape(marker);
}

// One wheel update of a car whose wheels meet ground or water at 0.3 m,
// falling at the speed: the first wheel's suspension force.
float SuspensionForceAt(bool water, float fallSpeed) {
  TestCarScene scene;
  // The surface is at 0.3 either way, so the springs are compressed equally. For water the ground
  // goes down to -5, where no wheel can reach it.
  scene.AddLevelTerrain(water ? -5.0f : 0.3f);
  BulletVehicleController* const car = scene.AddCar({40, 1.55f, 40});
  // NaN fails every comparison, so a car that could not be made fails the caller's checks.
  if (car == nullptr) return std::nanf("");
  if (water) car->Vehicle().SetWater(0.3f, nullptr, nullptr);
  car->Body().activate(true);
  car->Body().setLinearVelocity(btVector3(0, -fallSpeed, 0));
  // The vehicle is updated directly and the world is not stepped, so gravity cannot change the
  // chosen height or falling speed.
  car->Vehicle().updateVehicle(1.0f / 60.0f);
  return car->Vehicle().getWheelInfo(0).m_wheelsSuspensionForce;
}

TEST_F(VehicleTest, WaterDampsAThirdLessAndCarriesLess) {
  // The spring's share is the same over ground and water; the damping's
  // share over water is 0.75 of the ground's.
  const float spring = SuspensionForceAt(false, 0.0f);
  const float ground = SuspensionForceAt(false, 0.5f);
  const float water = SuspensionForceAt(true, 0.5f);
  // The difference is a divisor below, so it must be clearly above zero for the ratio to mean
  // anything.
  ASSERT_GT(ground - spring, 100.0f);
  EXPECT_NEAR(SuspensionForceAt(true, 0.0f), spring, 1e-2f);
  EXPECT_NEAR((water - spring) / (ground - spring), 0.75f, 1e-3f);

  // A wheel carries at most 0.85 of its force on water: 1 200 kg need
  // 2 943 N a wheel, which 3 600 N give and 0.85 x 3 300 N do not.
  const auto settled = [](float maxForce) {
    TestCarScene scene;
    scene.AddLevelTerrain(-5.0f);
    VehicleTuning tuning = test::TestCarTuning();
    tuning.maxSuspensionForce = maxForce;
    BulletVehicleController* const car = scene.AddCar({40, 1.7f, 40}, nullptr, tuning);
    if (car == nullptr) return std::nanf("");
    car->Vehicle().SetWater(0.3f, nullptr, nullptr);
    scene.Run(3.0f);
    return car->GetTransform().position.y;
  };
  const float carried = settled(3600.0f);
  const float sunk = settled(3300.0f);
  EXPECT_GT(carried, 1.0f);
  EXPECT_LT(sunk, carried - 0.3f);
}

TEST_F(VehicleTest, BodiesThatTakeNoContactsCarryNoWheel) {
  scene.AddFlatTerrain();
  btCollisionShape* const slab = scene.manager.CreateBoxShape(Vector3(6, 0.2f, 8));
  test::PlacedEntity& ground = scene.NewEntity({40, 0.1f, 40});
  GeometryElement element;
  element.shape = slab;
  PhysicsController* const body = scene.world_->CreateStaticBody(&ground, &element, 1);
  ASSERT_NE(body, nullptr);
  // Contacts are switched off before the car exists, so no step sees the slab as solid. The wheels
  // then have to find the terrain at 0 instead of the slab's top at 0.2.
  body->EnableContacts(false);
  BulletVehicleController* const car = scene.AddCar({40, 1.4f, 40});
  ASSERT_NE(car, nullptr);
  scene.Run(1.0f);
  EXPECT_EQ(car->HasWheelContact(2), nullptr);
  WheelContact contact;
  EXPECT_FALSE(car->GetWheelContact(2, contact));
  EXPECT_NEAR(contact.point.y, 0.0f, 0.02f) << "on the terrain below";
  ground.SetPhysicsController(nullptr);
  scene.manager.DestroyShape(slab);
}

TEST_F(VehicleTest, ACarOutlivingItsWorldLetsGoOfIt) {
  scene.AddFlatTerrain();
  BulletVehicleController* const car = scene.AddCar({40, 1.4f, 40});
  ASSERT_NE(car, nullptr);
  scene.Run(0.2f);
  // The world goes first here, against the usual order. The car has to drop its pointer to it and
  // keep its wheels, and its own removal below must work without a world.
  scene.world_.reset();
  EXPECT_EQ(car->World(), nullptr);
  EXPECT_EQ(car->GetWheelCount(), 4);
  scene.entities.back()->SetPhysicsController(nullptr);
}

// The ramp rises by 0.25 per metre along z, so its surface is at 25 where z = 100, and the car
// starts 1.5 above that. The pull is 1200 x 9.81 x 0.2425, and unbraked it moves the car about
// 10.7 m in 3 s, a drop of about 2.6 m before losses.
TEST_F(VehicleTest, BrakesHoldACarOnASlope) {
  struct Case {
    const char* what;
    float brake;
    float leastDrop;
    float mostDrop;
  };
  // A 1 in 4 slope: about 2,850 N pull down it.
  const Case cases[] = {{"braked", 400.0f, -0.05f, 0.3f}, {"free", 0.0f, 1.5f, 1000.0f}};
  for (const Case& c : cases) {
    TestCarScene local;
    local.AddRamp(0.25f);
    BulletVehicleController* const car = local.AddCar({128, 25.0f + 1.5f, 100});
    ASSERT_NE(car, nullptr);
    // Both cases settle under full brakes so that they start from the same rest. The free car is
    // let go only after its height has been taken.
    for (int32_t wheel = 0; wheel < 4; ++wheel) car->SetBrake(wheel, 400.0f);
    local.Run(1.5f);  // settles onto the slope, held
    const float settled = car->GetTransform().position.y;
    for (int32_t wheel = 0; wheel < 4; ++wheel) car->SetBrake(wheel, c.brake);
    local.Run(3.0f);
    const float drop = settled - car->GetTransform().position.y;
    EXPECT_GT(drop, c.leastDrop) << c.what;
    EXPECT_LT(drop, c.mostDrop) << c.what;
  }
}

}  // namespace vehicle_test
}  // namespace zrn
