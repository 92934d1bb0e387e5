// The sample car's class and model read as the land vehicle they describe:
// every key its layers ask for is present, its seats, get-in points, wheel
// contacts, lights and gearbox are where a driver and the car's step look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/math/vector3.h"
#include "entities/entity_creation.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/support/source_tree.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/manual_transmission.h"
#include "vehicles/ground/tank_or_car_type.h"

namespace {

class SampleCarTest : public ground_test::TankOrCarTest {
 protected:
  SampleCarTest() {
    // The car's own type lives above this layer: here the class is read
    // as a plain land vehicle's, which every car type is first.
    const TypeClassTable::Row* const row = VehicleTypeClasses().Find("car");
    previousCar_ = row != nullptr ? row->make : nullptr;
    VehicleTypeClasses().Register("car", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new ground_test::TestTankOrCarType(entry));
    });
    model_ = EnterModel("structures\\car_sample", vorn::test::ReadSourceFile("data/sample/models/car_sample.json").c_str());
    UseConfig(vorn::test::WithoutLineComments(vorn::test::ReadSourceFile("data/sample/models/config.cpp")));
  }
  ~SampleCarTest() override { VehicleTypeClasses().Register("car", previousCar_); }

  const ParamEntryPtr CarClass() const { return config_.FindEntry("CfgVehicles")->FindEntry("Car_Sample"); }

  // Every line the reading wrote, for a failure's message.
  std::string AllReports() const {
    std::string all;
    for (const vorn::test::RecordedCall& call : recorder_.Calls()) all += call.text + "\n";
    return all;
  }

  TypeMaker previousCar_ = nullptr;
  LODShape* model_ = nullptr;
};

TEST_F(SampleCarTest, TheClassGivesEveryKeyAndItsModelTheSeatsAndPoints) {
  ASSERT_NE(model_, nullptr);
  const TankOrCarType* const type = LandType("Car_Sample");
  ASSERT_NE(type, nullptr);
  EXPECT_FALSE(Reported("No entry")) << AllReports();
  EXPECT_FALSE(Reported("Car_Sample")) << AllReports();

  // A driver and one passenger, each with a get-in point beside the car.
  ASSERT_GT(type->levelProxies.Size(), 0);
  EXPECT_TRUE(type->levelProxies[0].driver.IsPlaced());
  EXPECT_EQ(type->levelProxies[0].cargo.Size(), 1);
  EXPECT_EQ(type->driverGetInPoints.Size(), 1);
  EXPECT_EQ(type->CargoGetInPointCount(0), 1);

  // Nothing but the fuel stops the engine: no battery, belt or electric
  // draw, fluids that do not leak.
  EXPECT_EQ(type->batterySlot, -1);
  EXPECT_EQ(type->engineBeltSlot, -1);
  EXPECT_EQ(type->electricConsumptionIgnition, 0.0f);
  EXPECT_EQ(type->electricConsumptionEngine, 0.0f);
  EXPECT_GT(type->oilCapacity, 0.0f);
  EXPECT_GT(type->coolantCapacity, 0.0f);
  EXPECT_GT(type->brakeFluidCapacity, 0.0f);
  EXPECT_GE(type->hitEngine, 0);
  EXPECT_GT(type->rpmMax, type->rpmMin);
  EXPECT_EQ(type->exhausts.Size(), 1);
  EXPECT_TRUE(type->HasConfiguredLights()) << "its driver may switch the headlights";
}

// The wheel places come from the land-contact points, two per axle, each
// inside a geometry component of its own (the wheel's).
TEST_F(SampleCarTest, TheModelHasTwoContactPointsPerAxleEachInAWheelComponent) {
  ASSERT_NE(model_, nullptr);
  const Shape* const contacts = model_->LevelShape(model_->landContactLevel);
  ASSERT_NE(contacts, nullptr);
  const AutoArray<Vector3>& points = contacts->Data()->positions;
  ASSERT_EQ(points.Size(), 4);
  float centreZ = 0.0f;
  for (const Vector3& p : points) centreZ += p.z / 4.0f;
  int front = 0;
  for (const Vector3& p : points) front += p.z > centreZ ? 1 : 0;
  EXPECT_EQ(front, 2);

  const Shape* const geometry = model_->LevelShape(model_->geometryLevel);
  ASSERT_NE(geometry, nullptr);
  EXPECT_GT(model_->mass, 0.0f);
  const AutoArray<Vector3>& corners = geometry->Data()->positions;
  for (const Vector3& p : points) {
    // Each point lies within the box of some eight geometry points that
    // are not the body's: below the body's floor.
    int below = 0;
    for (const Vector3& corner : corners) {
      if (corner.y < p.y + 0.35f && std::fabs(corner.x - p.x) < 0.2f && std::fabs(corner.z - p.z) < 0.4f) ++below;
    }
    EXPECT_GT(below, 0) << "no wheel component under the point " << p.x << ", " << p.z;
  }
}

// The wheels are rays under the body: a hull reaching down to the contact
// points holds the car up on its tyres' boxes, the springs never carry it
// and no wheel grips. Per wheel a spring pushes with its stiffness times
// its compression times the car's mass, so the car's weight sinks it by
// g / (4 stiffness); the hull must clear the ground by more than that.
TEST_F(SampleCarTest, TheCarRestsOnItsSpringsWithItsHullClearOfTheGround) {
  ASSERT_NE(model_, nullptr);
  const ParamEntryPtr car = CarClass();
  ASSERT_TRUE(car);
  const ParamEntryPtr stiffness = car->FindEntry("suspensionStiffness");
  ASSERT_TRUE(stiffness);
  ASSERT_GT(stiffness->GetFloat(), 0.0f);
  const float sink = 9.81f / (4.0f * stiffness->GetFloat());
  const Shape* const contacts = model_->LevelShape(model_->landContactLevel);
  const Shape* const geometry = model_->LevelShape(model_->geometryLevel);
  ASSERT_TRUE(contacts != nullptr && geometry != nullptr);
  float ground = 1e9f;
  for (const Vector3& p : contacts->Data()->positions) ground = std::min(ground, p.y);
  for (const Vector3& corner : geometry->Data()->positions) {
    EXPECT_GT(corner.y - ground, sink) << "the hull's corner " << corner.x << ", " << corner.y << ", " << corner.z;
  }
}

TEST_F(SampleCarTest, TheManualTransmissionLoadsWithFourForwardGears) {
  const ParamEntryPtr car = CarClass();
  ASSERT_TRUE(car);
  ManualTransmission transmission;
  ASSERT_TRUE(transmission.Load(car->FindEntry("ManualTransmission"), 0.35f));
  EXPECT_EQ(transmission.ForwardGearCount(), 4);
}

// The gear ratios turn engine rpm into wheel rpm whole (the final drive
// included): each gear's top speed at the engine's highest rpm is the top
// of the speed range the class gives it. Ratios without the final drive let
// the first gear reach 200 km/h.
TEST_F(SampleCarTest, EachGearReachesTheTopOfItsSpeedRangeAtTheHighestRpm) {
  const ParamEntryPtr car = CarClass();
  ASSERT_TRUE(car);
  const float radius = car->FindEntry("wheelCircumference")->GetFloat() / 6.2831853f;
  ManualTransmission transmission;
  ASSERT_TRUE(transmission.Load(car->FindEntry("ManualTransmission"), radius));
  for (const int32_t gear : {1, 2, 3, 4, 9}) {
    const float ratio = transmission.GearRatio(gear);
    ASSERT_GT(ratio, 0.0f) << gear;
    const float topKmh = transmission.RpmHigh() * 6.2831853f / 60.0f / ratio * radius * 3.6f;
    EXPECT_NEAR(topKmh, transmission.GearSpeedRange(gear).high, 0.05f * transmission.GearSpeedRange(gear).high)
        << "gear " << gear;
  }
}

}  // namespace
