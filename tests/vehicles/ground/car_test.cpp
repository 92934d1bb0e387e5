// The car: its wheels placed from the model, its physics vehicle, and its
// drive on flat ground: the engine, the gears, the brake, the steering,
// the throttle controller's edge cases and the driver's input.

#include "vehicles/ground/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "game/characters/input_actions.h"
#include <BulletDynamics/Vehicle/btWheelInfo.h>

#include "network/manager/network_input.h"
#include "objects/object.h"
#include "objects/object_world.h"
#include "src/physics/physics_material.h"
#include "src/script/classes/contact.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "tests/vehicles/ground/car_fixtures.h"

namespace {

using ground_test::CarTest;
using ground_test::DriverInput;


class CarDriveTest : public CarTest {
 protected:
  CarDriveTest() : CarDriveTest([](int32_t, int32_t) { return 0.0f; }) {}
  // The ground's height at each point of a 65 by 65 grid 4 m apart.
  explicit CarDriveTest(const std::function<float(int32_t, int32_t)>& ground) {
    UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; };");
    grid_ = std::make_unique<zrn::test::TestHeightGrid>(65, 65, 4.0f, ground);
    world_->AddLandscape(*grid_, nullptr);
  }

  Car& StartedCar() {
    Car& car = MakeCar("TestCar");
    SeatDriver(car);
    car.TransportState().fuel = 50.0f;
    car.engineOff = false;
    car.pilotBrake = false;
    return car;
  }

  // The controls held for the time, one input step per car step.
  void Hold(Car& car, DriverInput& input, float seconds) {
    const float step = Car::kPeriod;
    for (float t = 0.0f; t < seconds; t += step) {
      car.ApplyDriverControls(input);
      input.pressed.clear();
      // The server steps a driven car in its driver's input steps.
      car.Simulate(step, 5);
      world_->Advance(step);
    }
  }
  static float ForwardSpeed(const Car& car) {
    const CarVisualState& state = car.CarState();
    return state.Speed().Dot(state.Orientation().Direction());
  }
};

TEST_F(CarDriveTest, WheelsStandAtTheLandContactPointsInTheirFixedOrder) {
  Car& car = MakeCar("TestCar");
  const auto& places = car.WheelPlaces();
  const struct {
    float x;
    float z;
  } expected[] = {{0.8f, 1.4f}, {0.8f, -1.4f}, {-0.8f, 1.4f}, {-0.8f, -1.4f}};
  for (int i = 0; i < Car::kWheels; ++i) {
    EXPECT_NEAR(places[static_cast<size_t>(i)].x, expected[i].x, 1e-4f) << i;
    EXPECT_NEAR(places[static_cast<size_t>(i)].z, expected[i].z, 1e-4f) << i;
    EXPECT_NEAR(places[static_cast<size_t>(i)].y, places[0].y, 1e-4f) << i;
  }
  zrn::BulletVehicleController* const vehicle = car.Vehicle();
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->GetWheelCount(), 4);
  EXPECT_FALSE(vehicle->IsActive());
  // A second body is refused: the car keeps its vehicle.
  EXPECT_TRUE(car.CreatePhysicsBody(0, kIdentityMatrix4));
  EXPECT_EQ(car.Vehicle(), vehicle);
  EXPECT_TRUE(car.HasActivePhysics());
  EXPECT_FLOAT_EQ(car.brakeForce, 3000.0f);
}

TEST_F(CarDriveTest, AcceleratesThroughTheGearsBrakesToRestAndSteersBothWays) {
  Car& car = StartedCar();
  DriverInput input;
  Hold(car, input, 1.0f);
  const float settledY = car.CarState().Position().y;
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  Hold(car, input, 4.0f);
  ASSERT_NE(car.transmission, nullptr);
  EXPECT_EQ(car.transmission->CurrentGear(), 1);
  const float firstGear = ForwardSpeed(car);
  EXPECT_GT(firstGear, 2.0f) << "y " << car.CarState().Position().y << " settled " << settledY;
  input.pressed[input_action::kCarShiftGearUp] = true;
  Hold(car, input, 4.0f);
  EXPECT_EQ(car.transmission->CurrentGear(), 2);
  const float secondGear = ForwardSpeed(car);
  EXPECT_GT(secondGear, firstGear + 1.0f);

  input.analog[input_action::kCarForward] = 0.0f;
  input.analog[input_action::kCarBack] = 1.0f;
  Hold(car, input, 8.0f);
  EXPECT_LT(std::fabs(ForwardSpeed(car)), 0.2f);
  EXPECT_GT(car.CarState().Orientation().Up().y, 0.95f) << "braking turned the car over";

  input.analog[input_action::kCarBack] = 0.0f;
  input.analog[input_action::kCarForward] = 1.0f;
  input.analog[input_action::kCarLeft] = 1.0f;
  // From rest a driver pulls away in first gear: the second gives too
  // little below its pulling rpm.
  input.pressed[input_action::kCarShiftGearDown] = true;
  const Vector3 heading = car.CarState().Orientation().Direction();
  Hold(car, input, 3.0f);
  const Vector3 left = car.CarState().Orientation().Direction();
  const float leftTurn = heading.Cross(left).y;
  input.analog[input_action::kCarLeft] = 0.0f;
  input.analog[input_action::kCarRight] = 1.0f;
  Hold(car, input, 3.0f);
  const Vector3 right = car.CarState().Orientation().Direction();
  const float rightTurn = left.Cross(right).y;
  // With x to the right, y up and z ahead, a left turn crosses to -y.
  EXPECT_LT(leftTurn, -0.05f) << leftTurn;
  EXPECT_GT(rightTurn, 0.05f) << rightTurn;
  EXPECT_LT(car.CarState().fuel, 50.0f);
}

// The clients learn a car's place only from a marked position: a driven
// car whose steps left it unmarked stood still on every client.
TEST_F(CarDriveTest, AStepThatMovesTheCarMarksItsPositionForTheClientsAndAStandingOneDoesNot) {
  Car& car = StartedCar();
  DriverInput input;
  Hold(car, input, 4.0f);
  car.ClearDirty(NMCUpdatePosition);
  Hold(car, input, 0.5f);
  EXPECT_EQ(car.DirtyMask() & (1u << NMCUpdatePosition), 0u) << "the standing car was marked";
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  Hold(car, input, 1.0f);
  car.ClearDirty(NMCUpdatePosition);
  Hold(car, input, Car::kPeriod);
  EXPECT_GT(ForwardSpeed(car), 0.5f);
  EXPECT_NE(car.DirtyMask() & (1u << NMCUpdatePosition), 0u) << "the moving car was not marked";
}

// One step of the physics wheel's inputs.
struct WheelInputs {
  float engine;
  float brake;
};
WheelInputs WheelOf(Car& car, int wheel) {
  const btWheelInfo& info = car.Vehicle()->Vehicle().getWheelInfo(wheel);
  return {info.m_engineForce, info.m_brake};
}

TEST_F(CarDriveTest, TheBodyIsMadeWhereTheCarWasPlaced) {
  // A new car has no body until it is placed and taken in.
  const Ref<Transport> made = MakeVehicle("TestCar");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetPhysicsController(), nullptr);
  Car& car = MakeCar("TestCar", Vector3(70.0f, 1.5f, 90.0f));
  const Vector3 body = car.Vehicle()->GetTransform().position;
  EXPECT_NEAR(body.x, 70.0f, 1e-4f);
  EXPECT_NEAR(body.y, 1.5f, 1e-4f);
  EXPECT_NEAR(body.z, 90.0f, 1e-4f);
}

TEST_F(CarDriveTest, ServerStepsAPlayersCarOnlyInHisInputStepsAndAnAIDriversInTheWorldsSteps) {
  Car& car = StartedCar();
  brains_.players = true;
  car.thrustWanted = 1.0f;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_FLOAT_EQ(car.thrust, 0.0f);
  car.Simulate(Car::kPeriod, 5);
  EXPECT_NEAR(car.thrust, Car::kPeriod, 1e-6f);
  brains_.players = false;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_NEAR(car.thrust, 2.0f * Car::kPeriod, 1e-6f) << "an AI driver's car is not left standing";
}

TEST_F(CarDriveTest, SteeringUsesTheDecreaseRateUntilItsSignChanges) {
  // At rest the increase rate is 60 and the decrease rate 90 degrees a
  // second, over the 30 degree maximum: 2 and 3 a second.
  Car& car = MakeCar("TestCar");
  car.turn = 0.5f;
  car.turnWanted = -0.2f;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_NEAR(car.turn, 0.5f - 3.0f * Car::kPeriod, 1e-5f);
  car.turn = -0.05f;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_NEAR(car.turn, -0.05f - 2.0f * Car::kPeriod, 1e-5f);
  EXPECT_FLOAT_EQ(car.CarState().turn, car.turn);
  // Released with no front wheel on the ground: nothing centres it.
  car.turnWanted = 0.0f;
  car.turnCenteringRate = 0.0f;
  const float held = car.turn;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_FLOAT_EQ(car.turn, held);
}

TEST_F(CarDriveTest, AWreckedTyreDragsAndNeutralDrivesNoWheel) {
  Car& car = StartedCar();
  DriverInput input;
  Hold(car, input, 1.0f);
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  Hold(car, input, 2.0f);
  ASSERT_GT(WheelOf(car, 3).engine, 0.0f);
  car.wheelFriction[1] = -0.3f;
  Hold(car, input, Car::kPeriod);
  // The physics wheel's brake is the impulse of one physics step.
  EXPECT_FLOAT_EQ(WheelOf(car, 1).brake, 0.3f * 3000.0f * zrn::BulletWorld::kSubstep);
  EXPECT_FLOAT_EQ(WheelOf(car, 1).engine, 0.0f);
  EXPECT_GT(WheelOf(car, 3).engine, 0.0f);
  EXPECT_FLOAT_EQ(WheelOf(car, 3).brake, 0.0f);

  // Down to neutral: the clutch stays open and no wheel is driven.
  input.pressed[input_action::kCarShiftGearDown] = true;
  Hold(car, input, 1.0f);
  ASSERT_EQ(car.transmission->CurrentGear(), 0);
  for (int wheel = 0; wheel < Car::kWheels; ++wheel) EXPECT_FLOAT_EQ(WheelOf(car, wheel).engine, 0.0f) << wheel;
}

TEST_F(CarDriveTest, OutOfFuelTheEngineStopsAndTheBrakeHolds) {
  Car& car = StartedCar();
  DriverInput input;
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  Hold(car, input, 2.0f);
  ASSERT_FALSE(car.engineOff);
  car.TransportState().fuel = 0.0f;
  Hold(car, input, Car::kPeriod);
  EXPECT_TRUE(car.engineOff);
  EXPECT_TRUE(car.pilotBrake);
  EXPECT_FLOAT_EQ(car.thrustWanted, 0.0f);
  Hold(car, input, Car::kPeriod);
  EXPECT_FLOAT_EQ(car.brakeForce, 3000.0f);
  EXPECT_FLOAT_EQ(WheelOf(car, 3).engine, 0.0f);
}

TEST_F(CarDriveTest, TheDriversAnalogValuesAreCutOrDroppedAndCounted) {
  Car& car = StartedCar();
  DriverInput input;
  input.analog[input_action::kCarForward] = 3.0f;
  input.analog[input_action::kCarLeft] = std::nanf("");
  input.analog[input_action::kCarRight] = -4.0f;
  car.ApplyDriverControls(input);
  // Forward cut to 1 gives the default thrust; right cut to -1 steers left.
  EXPECT_FLOAT_EQ(car.thrustWanted, 0.6f);
  EXPECT_FLOAT_EQ(car.turnWanted, -1.0f);
  EXPECT_EQ(car.InputCounts().clamped, 2);
  EXPECT_EQ(car.InputCounts().dropped, 1);
  input.analog[input_action::kCarForward] = std::numeric_limits<float>::infinity();
  car.ApplyDriverControls(input);
  EXPECT_FLOAT_EQ(car.thrustWanted, 0.0f);
  EXPECT_EQ(car.InputCounts().dropped, 3);
}

TEST_F(CarDriveTest, OnlyTheDriverTakesTheControls) {
  Car& car = StartedCar();
  const Ref<Person> walker = MakePerson();
  car.thrustWanted = 0.4f;
  car.ApplyDriverInput(*walker, Car::kPeriod);
  EXPECT_FLOAT_EQ(car.thrustWanted, 0.4f);
  car.ResetDriverControls(*walker, Car::kPeriod);
  EXPECT_FLOAT_EQ(car.thrustWanted, 0.0f);
  EXPECT_TRUE(car.pilotBrake);
  EXPECT_FLOAT_EQ(car.brakeForce, 100000.0f);
}

// A bank 6 m high across the field from z = 140 m: steeper than any
// first gear climbs.
class CarBankTest : public CarDriveTest {
 protected:
  CarBankTest() : CarDriveTest([](int32_t, int32_t z) { return z >= 36 ? 6.0f : 0.0f; }) {}
};

// The throttle controller's integral grows while the wheels stay below
// their set point: pushed against a bank it reached tens of kN, the car
// reared up and climbed the bank on its rear wheels.
TEST_F(CarBankTest, PushedAgainstABankTheDriveStaysWithinTheTyresGripAndTheCarKeepsItsNoseDown) {
  Car& car = StartedCar();
  DriverInput input;
  Hold(car, input, 1.0f);
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  // The test car's driven back tyres grip 1.2 times their share of its
  // 1200 kg.
  const float grip = 1.2f * 1200.0f * 9.8066f / 4.0f;
  float strongest = 0.0f;
  float lowestUp = 1.0f;
  float highest = 0.0f;
  for (int second = 0; second < 15; ++second) {
    Hold(car, input, 1.0f);
    for (const int wheel : {1, 3}) strongest = std::max(strongest, WheelOf(car, wheel).engine);
    lowestUp = std::min(lowestUp, car.CarState().Orientation().Up().y);
    highest = std::max(highest, car.CarState().Position().y);
  }
  EXPECT_GT(car.CarState().Position().z, 134.0f) << "it reached the bank";
  EXPECT_GT(strongest, 0.5f * grip);
  EXPECT_LE(strongest, grip * 1.0001f);
  EXPECT_GT(lowestUp, 0.8f) << "it reared up";
  EXPECT_LT(highest, 3.0f) << "it climbed the bank";
  EXPECT_FLOAT_EQ(car.DriveForceCeiling(), grip);
}

class CarBadRatesTest : public CarTest {
 protected:
  CarBadRatesTest() {
    UseCars(" class Backwards : CarBase { scope = 2; model = \"data\\car\"; turnIncreaseSpeed[] = {0, -60};"
            "   turnDecreaseSpeed[] = {0, -90}; };");
  }
};

TEST_F(CarBadRatesTest, ANegativeSteeringRateHoldsTheWheel) {
  Car& car = MakeCar("Backwards");
  car.turnWanted = -1.0f;
  for (int step = 0; step < 90; ++step) car.Simulate(Car::kPeriod, 0);
  EXPECT_FLOAT_EQ(car.turn, 0.0f);
  car.turn = 0.5f;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_FLOAT_EQ(car.turn, 0.5f);
}

TEST_F(CarDriveTest, APlateTextIsCutAndCleaned) {
  Car& car = MakeCar("TestCar");
  car.SetPlateText(RString("VORN\t7\x7f"));
  EXPECT_STREQ(car.GetPlateText().CStr(), "VORN 7 ");
  car.SetPlateText(RString(std::string(40, 'A').c_str()));
  EXPECT_EQ(car.GetPlateText().GetLength(), 32);
}

TEST_F(CarDriveTest, OnlyACarsCargoSeatsHaveCountermeasures) {
  const Car& car = MakeCar("TestCar");
  for (const CrewPositionKind kind : {CrewPositionKind::None, CrewPositionKind::Driver, CrewPositionKind::Pilot,
                                      CrewPositionKind::Gunner}) {
    EXPECT_FALSE(car.HasCountermeasures(kind)) << static_cast<int>(kind);
  }
  EXPECT_TRUE(car.HasCountermeasures(CrewPositionKind::Cargo));
}

TEST_F(CarDriveTest, ARunningEngineIsHeardByTheAgentsAroundAndAStoppedOneIsNot) {
  Car& car = MakeCar("TestCar");
  car.TransportState().fuel = 50.0f;
  const Vector3 listener = car.GetVisualState().Position() + Vector3(0.0f, 0.0f, 15.0f);
  car.Simulate(Car::kPeriod, 0);
  EXPECT_EQ(car.SoundNoiseCount(), 0) << "the engine is off";
  EXPECT_FALSE(car.MattersToAgents());
  car.engineOff = false;
  for (int step = 0; step < 3; ++step) car.Simulate(Car::kPeriod, 0);
  // The class gives no "NoiseCarEngine": strength 30 carried 150 m.
  EXPECT_EQ(car.SoundNoiseCount(), 1);
  EXPECT_NEAR(car.NoiseAt(listener), (1.0f - 15.0f / 150.0f) * 30.0f, 0.05f);
  EXPECT_TRUE(car.MattersToAgents());
  car.engineOff = true;
  car.Simulate(Car::kPeriod, 0);
  EXPECT_EQ(car.SoundNoiseCount(), 0);
  EXPECT_FLOAT_EQ(car.NoiseAt(listener), 0.0f);
  // Out of fuel the step itself stops the engine; its noise goes with it.
  car.engineOff = false;
  car.Simulate(Car::kPeriod, 0);
  ASSERT_EQ(car.SoundNoiseCount(), 1);
  car.TransportState().fuel = 0.0f;
  car.Simulate(Car::kPeriod, 0);
  car.Simulate(Car::kPeriod, 0);
  EXPECT_TRUE(car.engineOff);
  EXPECT_EQ(car.SoundNoiseCount(), 0);
}

// Something a car runs into, of a destruction kind.
class Obstacle final : public Object {
 public:
  explicit Obstacle(DestructType kind) : Object(nullptr, CreationRecord{-1, 7}, true) { SetDestructType(kind); }
};

// A contact record as the physics fills it: its impulse and the speeds
// along its normal after and before, at a world point.
void Fill(zrn::Contact& record, float impulse, float after, float before, const Vector3& at) {
  record.normalImpulse = impulse;
  record.normalVelocityAfter = after;
  record.normalVelocityBefore = before;
  record.position[0] = at.x;
  record.position[1] = at.y;
  record.position[2] = at.z;
}

TEST_F(CarDriveTest, AContactSetsTheCrashValuesByWhatTheCarHit) {
  struct Case {
    const char* what;
    DestructType kind;
    bool none;
    float trees, buildings, vehicles;
  };
  // Impulse 40: half of it always counts as a vehicle crash.
  const Case cases[] = {
      {"a tree", DestructType::Tree, false, 40.0f, 0.0f, 20.0f},
      {"a building", DestructType::Building, false, 0.0f, 40.0f, 20.0f},
      {"a vehicle", DestructType::Engine, false, 0.0f, 0.0f, 40.0f},
      {"a wreck", DestructType::Wreck, false, 0.0f, 0.0f, 40.0f},
      {"a tent", DestructType::Tent, false, 0.0f, 0.0f, 20.0f},
      {"nothing of the game", DestructType::NoDestruct, true, 0.0f, 0.0f, 20.0f},
  };
  for (const Case& c : cases) {
    Car& car = MakeCar("TestCar");
    const Ref<Obstacle> obstacle(new Obstacle(c.kind));
    zrn::Contact record(nullptr);
    Fill(record, 40.0f, -0.5f, -2.0f, car.GetVisualState().Position());
    car.EOnContact(c.none ? nullptr : obstacle.Get(), &record);
    EXPECT_FLOAT_EQ(car.crashMaterialCount[0], c.trees) << c.what;
    EXPECT_FLOAT_EQ(car.crashMaterialCount[1], c.buildings) << c.what;
    EXPECT_FLOAT_EQ(car.crashMaterialCount[2], c.vehicles) << c.what;
    EXPECT_FLOAT_EQ(car.crashImpulse[1], 1.5f) << c.what;
    // A weaker contact of the same step keeps the strongest values.
    zrn::Contact weaker(nullptr);
    Fill(weaker, 10.0f, -0.2f, -0.4f, car.GetVisualState().Position());
    car.EOnContact(obstacle.Get(), &weaker);
    EXPECT_FLOAT_EQ(car.crashImpulse[1], 1.5f) << c.what;
    EXPECT_GE(car.crashMaterialCount[2], 20.0f) << c.what;
  }
  // Without an impulse, or without a record, only the contact flag is set.
  Car& car = MakeCar("TestCar");
  zrn::Contact still(nullptr);
  Fill(still, 0.0f, 0.0f, -6.0f, car.GetVisualState().Position());
  car.EOnContact(nullptr, &still);
  car.EOnContact(nullptr, nullptr);
  EXPECT_TRUE(car.HasObjectContact());
  EXPECT_FLOAT_EQ(car.crashMaterialCount[2], 0.0f);
  EXPECT_FLOAT_EQ(car.crashImpulse[1], 0.0f);
}

// Runs the postponed damage when the test asks, as the World's pass does.
class DamageEventWorld final : public ObjectWorld {
 public:
  DamageEventWorld() { InstallObjectWorld(this); }
  ~DamageEventWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

// A car that can be damaged (as a vehicle).
class CarCrashTest : public CarTest {
 protected:
  CarCrashTest() {
    UseCars(" class Breakable : CarBase { scope = 2; model = \"data\\car\"; destrType = 2; };");
    AddFlatGround();
  }
  DamageEventWorld events;
};

TEST_F(CarCrashTest, AContactClosingFasterThan15KmhDamagesTheCar) {
  struct Case {
    float after, before;
    bool damages;
  };
  // 15 km/h is 4.1667 m/s; the change along the contact must pass 2.708.
  const Case cases[] = {{0.0f, -6.0f, true}, {0.0f, -4.0f, false}, {-4.0f, -6.0f, false}, {1.0f, -4.5f, true}};
  for (const Case& c : cases) {
    Car& car = MakeCar("Breakable");
    const Ref<Obstacle> wall(new Obstacle(DestructType::Building));
    zrn::Contact record(nullptr);
    Fill(record, 6000.0f, c.after, c.before, car.GetVisualState().Position() + Vector3(0.0f, 0.0f, 2.0f));
    car.EOnContact(wall.Get(), &record);
    events.RunPass();

    EXPECT_EQ(car.GetDamage() > 0.0f, c.damages) << c.before << " -> " << c.after;
  }
}

// Back tyres that grip less the faster they turn, and brakes whose fluid
// never weakens them.
class CarTyreSpeedTest : public CarTest {
 protected:
  CarTyreSpeedTest() {
    UseCars(" class SlidingCar : CarBase { scope = 2; model = \"data\\car\"; brakeFluidForceCoef[] = {0, 1, 1, 1};"
            "   class anisotropicFriction { longitudinalFront[] = {0, 1}; longitudinalBack[] = {0, 1, 50, 0.5};"
            "     lateralFront[] = {0, 1}; lateralBack[] = {0, 1, 50, 0.5}; rimLongFront[] = {0, 0.5};"
            "     rimLongBack[] = {0, 0.5}; rimLatFront[] = {0, 0.5}; rimLatBack[] = {0, 0.5}; }; };");
    AddFlatGround();
  }
};

TEST_F(CarTyreSpeedTest, AWheelHeldByItsFullBrakeTakesItsTyreGripAtStandstill) {
  Car& car = MakeCar("SlidingCar");
  SeatDriver(car);
  car.TransportState().fuel = 50.0f;
  car.engineOff = false;
  car.pilotBrake = false;
  DriverInput input;
  for (float t = 0.0f; t < 4.0f; t += Car::kPeriod) {
    input.pressed[input_action::kCarShiftGearUp] = t == 0.0f;
    input.analog[input_action::kCarForward] = 1.0f;
    car.ApplyDriverControls(input);
    car.Simulate(Car::kPeriod, 5);
    world_->Advance(Car::kPeriod);
  }
  const float omega = car.Vehicle()->GetWheelAngularVelocity(1);
  ASSERT_GT(std::fabs(omega) * 0.35f * 3.6f, 5.0f) << "the back wheel turns";
  // Rolling, the wheel's grip follows its speed on the curve.
  car.UpdateWheel(1, true);
  EXPECT_LT(car.WheelMaterial(1).Contact().stiffness[0], 0.99f);
  // The full brake on (before any physics step slows the wheel): read at
  // standstill.
  car.pilotBrake = true;
  car.Simulate(Car::kPeriod, 5);
  ASSERT_NE(car.Vehicle()->GetWheelAngularVelocity(1), 0.0f);
  car.UpdateWheel(1, true);
  EXPECT_FLOAT_EQ(car.WheelMaterial(1).Contact().stiffness[0], 1.0f);
  EXPECT_FLOAT_EQ(car.WheelMaterial(1).Contact().stiffness[1], 1.0f);
}

}  // namespace
