// The sample car on the sample island, driven in the server's own steps:
// from the players' spawn it pulls away in first gear no faster than the
// gear gives, changes up, brakes to rest and steers both ways; driven into
// the sea or the pond its wheels reach the water.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/value_pack.h"
#include "game/characters/input_actions.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/support/source_tree.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace {

// The water surface the sample's pond texture stands for (the test has no
// surface table to read it from).
class PondWater final : public Texture {
 public:
  PondWater() : Texture("pond water") {
    info_.name = "pond water";
    info_.isWater = true;
  }
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

// The sample configuration with a plain person class for the driver.
std::string SampleConfigWithADriver() {
  std::string text = vorn::test::WithoutLineComments(vorn::test::ReadSourceFile("data/sample/models/config.cpp"));
  const size_t open = text.find('{', text.find("class CfgVehicles"));
  text.insert(open + 1, " class PersonBase { scope = 2; simulation = \"plainperson\"; model = \"\"; };");
  return text;
}

class SampleCarIslandTest : public ground_test::CarTest {
 protected:
  SampleCarIslandTest() {
    EnterModel("structures\\car_sample", vorn::test::ReadSourceFile("data/sample/models/car_sample.json").c_str());
    LODShape* const pond =
        EnterModel("structures\\pond", vorn::test::ReadSourceFile("data/sample/models/pond.json").c_str(), 0);
    if (pond != nullptr && pond->roadwayLevel >= 0) {
      Shape& roadway = *pond->LevelShape(pond->roadwayLevel);
      for (int32_t s = 0; s < roadway.Sections().Size(); ++s) roadway.Sections()[s].texture = water_;
    }
    UseConfig(SampleConfigWithADriver());
    island_ = std::make_unique<SampleIslandGround>();
  }
  ~SampleCarIslandTest() override {
    // The cars leave the island's physics world before it goes.
    for (const Ref<Car>& car : cars_) {
      car->CleanUpCrew();
      car->SetPhysicsController(nullptr);
    }
    cars_.clear();
    island_.reset();
  }

  // A Car_Sample standing on the ground at (x, z), turned by `heading`
  // degrees (0 faces north, +z; 90 faces west), its body in the island's
  // world.
  Car& PlaceCar(float x, float z, float heading) {
    const Ref<Transport> made = MakeVehicle("Car_Sample");
    EXPECT_TRUE(made);
    auto* const car = static_cast<Car*>(made.Get());
    cars_.push_back(Ref<Car>(car));
    Matrix4 placed = kIdentityMatrix4;
    placed.orientation.SetRotationY(heading * 3.14159265f / 180.0f);
    placed.position = Vector3(x, island_->Surface(Vector3(x, 0.0f, z)) + 1.0f, z);
    car->SetTransform(placed);
    island_->landscape->AddObject(*car, nullptr, nullptr, false);
    EXPECT_NE(car->Vehicle(), nullptr);
    return *car;
  }
  Car& StartedCar(float x, float z, float heading) {
    Car& car = PlaceCar(x, z, heading);
    SeatDriver(car);
    car.engineOff = false;
    car.pilotBrake = false;
    return car;
  }

  // The controls held for the time, one driver input step per car step,
  // each followed by the island's physics step; `each` sees every step.
  void Hold(Car& car, ground_test::DriverInput& input, float seconds, const std::function<void()>& each = nullptr) {
    const float step = Car::kDrivenPeriod;
    for (float t = 0.0f; t < seconds; t += step) {
      car.ApplyDriverControls(input);
      input.pressed.clear();
      car.Simulate(step, 5);
      island_->landscape->GetPhysicsWorld()->Advance(step);
      if (each) each();
    }
  }
  static float ForwardSpeed(const Car& car) {
    const CarVisualState& state = car.CarState();
    return state.Speed().Dot(state.Orientation().Direction());
  }
  static bool AnyWheelInWater(const Car& car) {
    for (const int32_t state : car.wheelGround.water) {
      if (state != 0) return true;
    }
    return false;
  }

  Ref<Texture> water_{new PondWater()};
  std::unique_ptr<SampleIslandGround> island_;
};

TEST_F(SampleCarIslandTest, FromTheSpawnItPullsAwayInFirstGearChangesUpBrakesToRestAndSteersBothWays) {
  // East, down towards the coast.
  Car& car = StartedCar(450.0f, 405.0f, -90.0f);
  ground_test::DriverInput input;
  Hold(car, input, 1.0f);
  const Vector3 start = car.CarState().Position();
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  // First gear at the engine's highest rpm: 5500 rpm over 20.7 on a
  // 0.35 m wheel.
  const float firstGearTop = 5500.0f * 6.2831853f / 60.0f / 20.7f * 0.3501f;
  float fastestInFirst = 0.0f;
  Hold(car, input, 5.0f, [&] { fastestInFirst = std::max(fastestInFirst, ForwardSpeed(car)); });
  ASSERT_EQ(car.transmission->CurrentGear(), 1);
  EXPECT_GT(fastestInFirst, 2.0f);
  EXPECT_LT(fastestInFirst, firstGearTop * 1.05f);
  input.pressed[input_action::kCarShiftGearUp] = true;
  Hold(car, input, 5.0f);
  EXPECT_EQ(car.transmission->CurrentGear(), 2);
  EXPECT_GT(ForwardSpeed(car), fastestInFirst);
  EXPECT_GT(car.CarState().Position().x - start.x, 30.0f) << "it went east";

  input.analog[input_action::kCarForward] = 0.0f;
  input.analog[input_action::kCarBack] = 1.0f;
  Hold(car, input, 6.0f);
  const Vector3 halted = car.CarState().Position();
  Hold(car, input, 1.0f);
  EXPECT_LT((car.CarState().Position() - halted).Size(), 0.05f) << "it came to rest";
  EXPECT_GT(car.CarState().Orientation().Up().y, 0.95f) << "it stayed on its wheels";

  input.analog[input_action::kCarBack] = 0.0f;
  input.analog[input_action::kCarForward] = 1.0f;
  input.analog[input_action::kCarLeft] = 1.0f;
  input.pressed[input_action::kCarShiftGearDown] = true;
  const Vector3 heading = car.CarState().Orientation().Direction();
  Hold(car, input, 3.0f);
  const Vector3 left = car.CarState().Orientation().Direction();
  input.analog[input_action::kCarLeft] = 0.0f;
  input.analog[input_action::kCarRight] = 1.0f;
  Hold(car, input, 3.0f);
  const Vector3 right = car.CarState().Orientation().Direction();
  // With x to the right, y up and z ahead, a left turn crosses to -y.
  EXPECT_LT(heading.Cross(left).y, -0.05f);
  EXPECT_GT(left.Cross(right).y, 0.05f);
}

TEST_F(SampleCarIslandTest, DrivenIntoTheSeaItsWheelsReachTheWater) {
  // East from 600 m, where the ground runs down under the sea by 650 m.
  Car& car = StartedCar(600.0f, 405.0f, -90.0f);
  ground_test::DriverInput input;
  Hold(car, input, 1.0f);
  EXPECT_FALSE(car.IsInWater());
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  bool reached = false;
  Hold(car, input, 15.0f, [&] { reached = reached || (car.IsInWater() && AnyWheelInWater(car)); });
  EXPECT_TRUE(reached) << "at " << car.CarState().Position().x << ", ground "
                       << island_->Surface(car.CarState().Position());
}

TEST_F(SampleCarIslandTest, DrivenIntoThePondItsWheelsReachTheWater) {
  ASSERT_GT(island_->landscape->WaterSurfaceY(Vector3(244.0f, 0.0f, 470.0f)), 1.0f) << "the pond holds water";
  // West from the ridge's foot, east of the pond.
  Car& car = StartedCar(268.0f, 470.0f, 90.0f);
  ground_test::DriverInput input;
  Hold(car, input, 1.0f);
  EXPECT_FALSE(car.IsInWater());
  input.pressed[input_action::kCarShiftGearUp] = true;
  input.analog[input_action::kCarForward] = 1.0f;
  bool reached = false;
  Hold(car, input, 10.0f, [&] { reached = reached || (car.IsInWater() && AnyWheelInWater(car)); });
  EXPECT_TRUE(reached) << "at " << car.CarState().Position().x << ", ground "
                       << island_->Surface(car.CarState().Position()) << ", water "
                       << island_->landscape->WaterSurfaceY(car.CarState().Position());
}

// Parked, a car is stepped as the world steps a car nobody drives: its
// own period, each step followed by the island's physics step.
void StepParked(Car& car, SampleIslandGround& island, float seconds) {
  const float step = Car::kPeriod;
  for (float t = 0.0f; t < seconds; t += step) {
    car.Simulate(step, 0);
    island.landscape->GetPhysicsWorld()->Advance(step);
  }
}

// Where the sample parks its car, east of the players' spawn on ground
// that falls a little to the east; kept awake, its brake and tyres must
// hold it on their own.
TEST_F(SampleCarIslandTest,
       ParkedWithItsEngineOffItMovesLessThanACentimetreInTenMinutesAlsoAfterAStoreAndLoad) {
  for (const bool keptAwake : {false, true}) {
    SCOPED_TRACE(keptAwake ? "kept awake" : "free to sleep");
    Car& car = PlaceCar(450.0f, keptAwake ? 420.0f : 405.0f, 0.0f);
    if (keptAwake) car.Vehicle()->SetActive(2);
    StepParked(car, *island_, 10.0f);
    const Vector3 settled = car.CarState().Position();
    StepParked(car, *island_, 600.0f);
    EXPECT_LT((car.CarState().Position() - settled).Size(), 0.01f);
    EXPECT_TRUE(car.engineOff);

    // Stored and placed again where it stood, as a restart does.
    ValuePackWriter out;
    car.SaveStorage(out);
    const Matrix4 stood = car.GetTransform();
    car.CleanUpCrew();
    car.SetPhysicsController(nullptr);
    island_->landscape->RemoveObject(car);
    const Ref<Transport> made = MakeVehicle("Car_Sample");
    ASSERT_TRUE(made);
    auto& loaded = static_cast<Car&>(*made);
    cars_.push_back(Ref<Car>(&loaded));
    loaded.SetTransform(stood);
    island_->landscape->AddObject(loaded, nullptr, nullptr, false);
    ValuePackReader in(out.Data(), out.Size());
    ASSERT_TRUE(loaded.LoadStorage(in));
    ASSERT_NE(loaded.Vehicle(), nullptr);
    if (keptAwake) loaded.Vehicle()->SetActive(2);
    const Vector3 placed = loaded.CarState().Position();
    StepParked(loaded, *island_, 600.0f);
    EXPECT_LT((loaded.CarState().Position() - placed).Size(), 0.01f);
  }
}

// West of the ridge the ground climbs about 1 m in 5 to the east. A car
// facing up it with nobody in it keeps its hand brake and stands; with
// the brake let off it rolls back down.
TEST_F(SampleCarIslandTest, OnASlopeTheParkedCarKeepsItsHandBrakeAndStands) {
  Car& parked = PlaceCar(260.0f, 360.0f, -90.0f);
  parked.Vehicle()->SetActive(2);
  StepParked(parked, *island_, 10.0f);
  const Vector3 settled = parked.CarState().Position();
  StepParked(parked, *island_, 120.0f);
  EXPECT_TRUE(parked.pilotBrake);
  EXPECT_LT((parked.CarState().Position() - settled).Size(), 0.01f);

  // Idling in neutral with its brake off, a car on the same slope rolls.
  Car& free = StartedCar(260.0f, 375.0f, -90.0f);
  free.Vehicle()->SetActive(2);
  ground_test::DriverInput input;
  Hold(free, input, 10.0f);
  EXPECT_FALSE(free.pilotBrake);
  EXPECT_LT(free.CarState().Position().x, 259.0f) << "it rolled back down";
}
}  // namespace
