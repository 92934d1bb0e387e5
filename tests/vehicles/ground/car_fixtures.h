#pragma once
// A car class of a test configuration over a small car model (a box body
// with its mass, four land-contact points at the tyres, the wheel hit
// points), made through the type bank, and a Bullet world with flat
// ground it can drive on.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "models/bullet_shape_makers.h"
#include "network/manager/network_input.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_world.h"
#include "src/system/engine.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_type.h"

namespace ground_test {

// Wheels touch at x = +-0.8, y = -0.9, z = +-1.4 (front +z).
inline constexpr const char* kCarModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-0.9, -0.5, -2], "max": [0.9, 0.7, 2], "selection": "component01"}],
     "mass": 1200.0},
    {"resolution": "landcontact", "points": {"contact": [[0.8, -0.9, 1.4], [-0.8, -0.9, 1.4], [0.8, -0.9, -1.4],
                                                         [-0.8, -0.9, -1.4]]}},
    {"resolution": "hitpoints", "points": {"wheel_1_1": [[-0.8, -0.6, 1.4]], "wheel_2_1": [[0.8, -0.6, 1.4]],
                                            "wheel_1_2": [[-0.8, -0.6, -1.4]], "wheel_2_2": [[0.8, -0.6, -1.4]],
                                            "fuel": [[0, 0, -1.5]], "body": [[0, 0.5, 0]]}},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// Every key of a car; the tests' classes change what they look at.
inline constexpr const char* kCarBase =
    " class CarBase : TankOrCarBase { simulation = \"car\"; wheelCircumference = 2.2;"
    "   centerOfMassVerticalOffset = 0; wheelRimRadius = 0.2; forceRatioFront = 0; forceRatioBack = 1;"
    "   brakeForceMax = 3000; brakeRatioFront = 0.6; brakeRatioBack = 0.4; throttleProportionalGain = 60;"
    "   throttleIntegralCoeff = 20; throttleDerivativeCoeff = 0; steeringAngleMax = 30;"
    "   turnIncreaseSpeed[] = {0, 60, 100, 20}; turnDecreaseSpeed[] = {0, 90, 100, 30};"
    "   turnCenteringSpeed[] = {0, 0, 50, 120}; suspensionRestLength = 0.3; maxSuspensionTravel = 20;"
    "   suspensionStiffness = 40; suspensionCompression = 0.3; suspensionDamping = 0.25;"
    "   maxSuspensionForce = 100000; wheelDamageInfluence[] = {0, 0, 1, 0.5}; wheelFrictionFront = 1.2;"
    "   wheelFrictionBack = 1.2; wheelRimFrictionFront = 0.3; wheelRimFrictionBack = 0.3;"
    "   fuelCapacity = 50; fuelConsumptionRate = 0.01; electricConsumptionIgnition = 0; electricConsumptionEngine = 0;"
    "   class anisotropicFriction { longitudinalFront[] = {0, 1}; longitudinalBack[] = {0, 1};"
    "     lateralFront[] = {0, 1}; lateralBack[] = {0, 1}; rimLongFront[] = {0, 0.5}; rimLongBack[] = {0, 0.5};"
    "     rimLatFront[] = {0, 0.5}; rimLatBack[] = {0, 0.5}; };"
    "   class ManualTransmission { timeToCoupleClutch = 0.3; timeToUncoupleClutch = 0.2;"
    "     rpmRange[] = {800, 6000}; finalGearRatios[] = {-12, 14, 9, 6, 4.5}; };"
    "   class HitPoints {"
    "     class HitWheel_1_1 { name = \"wheel_1_1\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitWheel_2_1 { name = \"wheel_2_1\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitWheel_1_2 { name = \"wheel_1_2\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitWheel_2_2 { name = \"wheel_2_2\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitFuel { name = \"fuel\"; armor = 1; material = -1; passThrough = 0; };"
    "     class HitBody { name = \"body\"; armor = 1; material = -1; passThrough = 1; }; }; };";

// One step of a driver's input, by action.
class DriverInput final : public InputInterface {
 public:
  float Analog(int32_t action) override { return analog[action]; }
  uint8_t Keyed(int32_t action, uint8_t variant) override { return variant == 0 && pressed[action] ? 1 : 0; }
  uint8_t Digital(int32_t action) override { return analog[action] != 0.0f ? 1 : 0; }
  float QuantizedAnalog(int32_t action) override { return analog[action]; }

  std::map<int32_t, float> analog;
  std::map<int32_t, bool> pressed;
};

class CarNetwork final : public ObjectNetwork {
 public:
  CarNetwork() { InstallObjectNetwork(this); }
  ~CarNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  // Cleared: a client's network, where another machine owns the cars.
  bool server = true;
};

// Every person is a living unit, a player's while `players` is set;
// `state` is every unit's agent state.
class CarBrains final : public CrewBrains {
 public:
  CarBrains() : previous_(InstallCrewBrains(this)) {}
  ~CarBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person&) override { return players; }
  bool players = false;
  UnitLifeState LifeState(const Person&) override { return UnitLifeState::Alive; }
  int32_t UnitState(const Person&) override { return state; }
  int32_t state = 0;

 private:
  CrewBrains* previous_;
};

// The engine world the car lives in: it answers the Bullet world.
class CarPhysicsOwner final : public zrn::BaseWorld {
 public:
  explicit CarPhysicsOwner(zrn::PhysicsWorld* physics) : physics_(physics) {}
  zrn::PhysicsWorld* Physics() const override { return physics_; }
  std::unique_ptr<zrn::EntityIterator> CreateEntityIterator() override { return nullptr; }

 private:
  zrn::PhysicsWorld* physics_;
};

class CarTest : public TankOrCarTest {
 protected:
  CarTest() {
    RegisterCarType();
    manager_.RegisterGlobal();
    zrn::test::LoadTestMaterials(manager_);
    previousMakers_ = InstallModelPhysicsLink(&makers_);
    world_ = manager_.CreateWorld("");
    owner_ = std::make_unique<CarPhysicsOwner>(world_.get());
    world_->SetOwner(owner_.get());
  }
  ~CarTest() override {
    for (const Ref<Car>& car : cars_) {
      car->CleanUpCrew();
      car->SetPhysicsController(nullptr);
    }
    cars_.clear();
    InstallModelPhysicsLink(previousMakers_);
    VehicleTypeClasses().Register("car", nullptr);
  }

  // CfgVehicles with the land and car bases, the car model entered as
  // "data\car".
  void UseCars(const std::string& classes) {
    EnterModel("data\\car", kCarModel);
    UseLandVehicles(kCarBase + classes);
  }
  const CarType* CarTypeOf(const char* name) { return static_cast<const CarType*>(BoundType(name)); }

  // A car of the class at the position, with its physics vehicle.
  Car& MakeCar(const char* name, const Vector3& at = Vector3(128.0f, 1.5f, 128.0f)) {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    auto* const car = static_cast<Car*>(made.Get());
    cars_.push_back(Ref<Car>(car));
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    car->SetTransform(placed);
    car->SetWorld(owner_.get());
    EXPECT_TRUE(car->CreatePhysicsBody(0, kIdentityMatrix4));
    return *car;
  }

  void AddFlatGround(float height = 0.0f) {
    grid_ = std::make_unique<zrn::test::TestHeightGrid>(65, 65, 4.0f, [height](int32_t, int32_t) { return height; });
    world_->AddLandscape(*grid_, nullptr);
  }

  // The world's steps at the car's period: the car's step, then the
  // physics step and its events.
  void Drive(Car& car, float seconds) {
    const float step = Car::kPeriod;
    for (float t = 0.0f; t < seconds; t += step) {
      car.Simulate(step, 0);
      world_->Advance(step);
    }
  }

  // A person of the plain person class in the driver's seat.
  Person& SeatDriver(Car& car) {
    drivers_.push_back(MakePerson());
    EXPECT_TRUE(car.GetInDriver(*drivers_.back(), false, true));
    return *drivers_.back();
  }

  CarNetwork network_;
  CarBrains brains_;
  std::unique_ptr<zrn::Engine> engine_ = std::make_unique<zrn::Engine>(nullptr, "", 1 << 16);
  zrn::test::TestMaterialTypes types_;
  zrn::BulletManager manager_;
  BulletShapeMakers makers_;
  ModelPhysicsLink* previousMakers_ = nullptr;
  std::unique_ptr<zrn::PhysicsWorld> world_;
  std::unique_ptr<CarPhysicsOwner> owner_;
  std::unique_ptr<zrn::test::TestHeightGrid> grid_;
  std::vector<Ref<Car>> cars_;
  std::vector<Ref<Person>> drivers_;
};

}  // namespace ground_test
