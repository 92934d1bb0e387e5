#pragma once
// Land-vehicle classes of a test configuration made through the type bank:
// the test registers the simulation "testtankorcar" as a plain land
// vehicle type, over the crewed vehicles' base classes.

#include <gtest/gtest.h>

#include <string>

#include "entities/type_creation.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_type.h"

namespace ground_test {

// Every required key of a land vehicle, so that the reports a test looks
// for are its own.
inline constexpr const char* kTankOrCarBase =
    " class TankOrCarBase : VehicleBase { simulation = \"testtankorcar\"; canFloat = 0; "
    "defaultThrust = 0.6;"
    "   gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"LeftDust\"; rightDustEffect = \"RightDust\";"
    "   leftWaterEffect = \"LeftWater\"; rightWaterEffect = \"RightWater\"; tracksSpeed = 1;"
    "   electricPowerResName = \"power\"; electricConsumptionEngine = 1; electricConsumptionLights "
    "= 2;"
    "   electricOutputEngine = 3; };";

// The concrete vehicles register their own; the tests drive the common
// layer as it is.
class TestTankOrCar final : public TankOrCar {
 public:
  using TankOrCar::TankOrCar;
};

class TestTankOrCarType final : public TankOrCarType {
 public:
  using TankOrCarType::TankOrCarType;
  Object* CreateEntity(bool flag) override { return new TestTankOrCar(this, flag); }
};

class TankOrCarTest : public vehicles_test::VehicleTest {
 protected:
  TankOrCarTest() {
    VehicleTypeClasses().Register("testtankorcar",
                                  [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
                                    return static_cast<EntityType*>(new TestTankOrCarType(entry));
                                  });
  }
  ~TankOrCarTest() override { VehicleTypeClasses().Register("testtankorcar", nullptr); }

  void UseLandVehicles(const std::string& classes) { UseVehicles(kTankOrCarBase + classes); }

  const TankOrCarType* LandType(const char* name) {
    return static_cast<const TankOrCarType*>(BoundType(name));
  }

  Ref<TankOrCar> MakeLand(const char* name) {
    const Ref<Transport> made = MakeVehicle(name);
    return Ref<TankOrCar>(static_cast<TankOrCar*>(made.Get()));
  }
};

}  // namespace ground_test
