// A mission's crewed vehicle takes its tank filling and its lock through
// the mission services; entities that are no crewed vehicle hold neither.

#include <gtest/gtest.h>

#include <limits>

#include "missions/mission_vehicle_network.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"

namespace {

class MissionFuelServer final : public ObjectNetwork {
 public:
  MissionFuelServer() { InstallObjectNetwork(this); }
  ~MissionFuelServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class MissionVehicleFuelLockTest : public vehicles_test::VehicleTest {
 protected:
  MissionVehicleFuelLockTest() { UseVehicles(" class Car : VehicleBase { scope = 2; fuelCapacity = 40; };"); }
  MissionFuelServer server_;
  NetworkMissionVehicleServices services_;
};

TEST_F(MissionVehicleFuelLockTest, AMissionFillsTheTankToItsShare) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  EXPECT_FLOAT_EQ(services_.FuelCapacity(*car), 40.0f);
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 40.0f);
  // As a mission unit's share of 0.25 asks it.
  services_.Refuel(*car, services_.FuelCapacity(*car) * 0.25f - services_.Fuel(*car));
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 10.0f);
  services_.Refuel(*car, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 10.0f) << "a share that is no number leaves the tank";
  services_.Refuel(*car, 1000.0f);
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 40.0f);
}

TEST_F(MissionVehicleFuelLockTest, LocksOutsideTheFourStatesTakeTheNearest) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  const struct {
    int32_t asked;
    int32_t held;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {7, 3}, {-5, 0}};
  for (const auto& lockCase : cases) {
    services_.SetLock(*car, lockCase.asked);
    EXPECT_EQ(car->lock, lockCase.held) << lockCase.asked;
  }
}

TEST_F(MissionVehicleFuelLockTest, OtherEntitiesHoldNoFuelAndNoLock) {
  const Ref<EntityAI> item = MakeItem();
  EXPECT_EQ(services_.FuelCapacity(*item), 0.0f);
  EXPECT_EQ(services_.Fuel(*item), 0.0f);
  services_.Refuel(*item, 10.0f);
  services_.SetLock(*item, 3);
  EXPECT_EQ(services_.Fuel(*item), 0.0f);
}

}  // namespace
