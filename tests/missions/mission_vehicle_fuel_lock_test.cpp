// A mission's crewed vehicle takes its tank filling and its lock through
// the mission services; entities that are no crewed vehicle hold neither.
// The person a mission gives the process's player becomes that player's.

#include <gtest/gtest.h>

#include <limits>

#include "missions/mission_vehicle_network.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"

namespace {

// Makes this process the server for as long as the object lives. The destructor installs null and
// not an earlier network, so two of these must not overlap.
class MissionFuelServer final : public ObjectNetwork {
 public:
  MissionFuelServer() { InstallObjectNetwork(this); }
  ~MissionFuelServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class MissionVehicleFuelLockTest : public vehicles_test::VehicleTest {
 protected:
  // The members are built before this body runs, so the server network is already installed when
  // the vehicle classes are set up.
  MissionVehicleFuelLockTest() {
    UseVehicles(
        " class Car : VehicleBase { scope = 2; fuelCapacity = 40; };"
        " class Crate : VehicleBase { scope = 2; model = \"data\\crate\"; };");
  }
  MissionFuelServer server_;
  NetworkMissionVehicleServices services_;
};

// Refuel takes a change and not a level. The car starts full at 40, so a share of 0.25 asks for 40
// * 0.25 - 40 = -30 and leaves 10.
TEST_F(MissionVehicleFuelLockTest, AMissionFillsTheTankToItsShare) {
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  EXPECT_FLOAT_EQ(services_.FuelCapacity(*car), 40.0f);
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 40.0f);
  // As a mission unit's share of 0.25 asks it.
  services_.Refuel(*car, services_.FuelCapacity(*car) * 0.25f - services_.Fuel(*car));
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 10.0f);
  // NaN compares false with every number, so a plain range check need not catch it.
  services_.Refuel(*car, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 10.0f) << "a share that is no number leaves the tank";
  // 10 + 1000 is cut to the capacity of 40.
  services_.Refuel(*car, 1000.0f);
  EXPECT_FLOAT_EQ(services_.Fuel(*car), 40.0f);
}

// Values from 0 to 3 are the range: 7 is held as 3 and -5 as 0.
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

// An item is an EntityAI but no Transport. Its capacity and fuel read as zero, and setting fuel or
// a lock on it must be harmless.
TEST_F(MissionVehicleFuelLockTest, OtherEntitiesHoldNoFuelAndNoLock) {
  const Ref<EntityAI> item = MakeItem();
  EXPECT_EQ(services_.FuelCapacity(*item), 0.0f);
  EXPECT_EQ(services_.Fuel(*item), 0.0f);
  services_.Refuel(*item, 10.0f);
  services_.SetLock(*item, 3);
  EXPECT_EQ(services_.Fuel(*item), 0.0f);
}

// Flat ground 3 m high.
class RaisedLandscape final : public vorn::test::InertObjectLandscape {
 public:
  RaisedLandscape() { InstallObjectLandscape(this); }
  ~RaisedLandscape() override { InstallObjectLandscape(nullptr); }
  float SurfaceY(float, float) const override { return 3.0f; }
};

// The requested height of 50 is dropped. The ground is at 3 and the box reaches 0.5 below its
// origin, so the crate's origin ends at 3.5.
TEST_F(MissionVehicleFuelLockTest, AMissionsCrewedVehicleIsPutDownByItsOwnPlacement) {
  const RaisedLandscape landscape;
  // A box 1 m high around its origin, standing on its geometry.
  EnterModel("data\\crate", R"({"levels": [
      {"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -1], "max": [1, 0.5, 1]}]},
      {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -1], "max": [1, 0.5, 1]}], "mass": 10.0}]})");
  // Created after its model is entered, because the Crate class refers to data\crate by name.
  const Ref<Transport> crate = MakeVehicle("Crate");
  ASSERT_TRUE(crate);
  Matrix4 transform = kIdentityMatrix4;
  transform.position = Vector3(4.0f, 50.0f, 6.0f);
  services_.PlaceOnSurface(*crate, transform);
  EXPECT_NEAR(transform.position.y, 3.5f, 1e-5f);

  // An item takes the same call with the same position, and its height stays at 50.
  const Ref<EntityAI> item = MakeItem();
  Matrix4 kept = kIdentityMatrix4;
  kept.position = Vector3(4.0f, 50.0f, 6.0f);
  services_.PlaceOnSurface(*item, kept);
  EXPECT_EQ(kept.position.y, 50.0f) << "other entities keep the transform";
}

// The players of a process whose own client is player `own`.
class OwnPlayers final : public IPersonPlayers {
 public:
  // Installs itself as the process's player list until it is destroyed, so a test holds it as a
  // local for its whole length.
  explicit OwnPlayers(int32_t own) : own_(own) { SetPersonPlayers(this); }
  ~OwnPlayers() override { SetPersonPlayers(nullptr); }
  // Every id is known, and the name shows which one was asked for: the own player gives "Host",
  // any other id "Other".
  bool FindIdentity(int32_t player, PersonPlayerIdentity& identity) const override {
    identity.name = player == own_ ? "Host" : "Other";
    return true;
  }
  void ResendSubscriptions(bool) override {}
  int32_t LocalPlayerId() const override { return own_; }

 private:
  const int32_t own_;
};

// The person gets id 7 from LocalPlayerId(). The name "Host" shows that the identity was looked up
// with that same id, since another would give "Other".
TEST_F(MissionVehicleFuelLockTest, ThePlayersUnitBecomesTheProcesssOwnPlayer) {
  const OwnPlayers players(7);
  const Ref<Person> person = MakePerson();
  services_.ApplyPlayerIdentity(*person);
  EXPECT_EQ(person->RemotePlayer(), 7) << "id 1 would mean no player at all";
  EXPECT_TRUE(person->HasPlayerId());
  EXPECT_EQ(person->GetPersonName(), "Host");
}

// An own id of 0 means this process has no player. A person without a player then stays without
// one, and one already held by player 5 is not taken over.
TEST_F(MissionVehicleFuelLockTest, WithoutAnOwnPlayerNoPlayerIsGivenOrTaken) {
  const OwnPlayers players(0);
  const Ref<Person> nobodys = MakePerson();
  services_.ApplyPlayerIdentity(*nobodys);
  EXPECT_FALSE(nobodys->HasPlayerId());
  const Ref<Person> played = MakePerson();
  played->SetRemotePlayer(5);
  services_.ApplyPlayerIdentity(*played);
  EXPECT_EQ(played->RemotePlayer(), 5) << "a dedicated server keeps the player the person has";
}

}  // namespace
