// The running World's seats of persons answered from the vehicles: a
// player's person seated as driver or in cargo controls the vehicle, on
// foot again itself.

#include "vehicles/world_link/vehicle_person_seats.h"

#include <gtest/gtest.h>

#include "core/math/matrix4.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixture.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_input_steppable.h"

namespace {

constexpr int32_t kPlayer = 7;

class VehiclePersonSeatsTest : public vehicles_test::VehicleTest {
 protected:
  VehiclePersonSeatsTest() : previous_(InstallVehiclePersonSeats()) {
    UseVehicles(
        " class Bus : VehicleBase { scope = 2; transportSoldier = 2;"
        "   class Turrets { class Main : TurretBase {}; }; };");
  }
  ~VehiclePersonSeatsTest() override { InstallPersonSeats(previous_); }

  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldInputSteppable steppable_;
  const PersonSeats* previous_;
};

TEST_F(VehiclePersonSeatsTest, APlayerSeatedInAVehicleControlsItUntilItGetsOut) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> person = MakePerson();
  world_.CameraObjects().SetPlayerCameraObject(kPlayer, person.Get());
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), person.Get()) << "on foot";
  EXPECT_FALSE(steppable_.InVehicle(kPlayer));

  ASSERT_TRUE(bus->GetInDriver(*person));
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), bus.Get());
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), bus.Get()) << "the driver";
  EXPECT_TRUE(steppable_.InVehicle(kPlayer));

  ASSERT_TRUE(bus->ChangePosition(kActionMoveToCargo, *person, 1));
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), bus.Get()) << "moved to a cargo seat";

  ASSERT_TRUE(bus->GetOutOfPosition(*person, kIdentityMatrix4, true));
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), nullptr);
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), person.Get()) << "out again";
  EXPECT_FALSE(steppable_.InVehicle(kPlayer));
  world_.CameraObjects().SetPlayerCameraObject(kPlayer, nullptr);
  bus->CleanUpCrew();
}

TEST_F(VehiclePersonSeatsTest, ACrewPlaceNamingAVehicleWhoseSeatsDoNotHoldThePersonSeatsNobody) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> person = MakePerson();
  InventoryLocation stale;
  stale.type = InventoryPlace::kVehicle;
  stale.parent = bus.Get();
  stale.item = person.Get();
  stale.col = 1;
  person->SetCurrentInventoryLocation(stale);
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), nullptr);
  EXPECT_EQ(ThePersonSeats().VehicleOf(*bus), nullptr) << "a vehicle sits in nothing";
}

// The World's vehicles answer whose crew holds a person.
class WorldCrewLookup final : public VehicleWorld {
 public:
  explicit WorldCrewLookup(const World& world) : world_(world), previous_(InstallVehicleWorld(this)) {}
  ~WorldCrewLookup() override { InstallVehicleWorld(previous_); }
  Transport* OtherVehicleHolding(const Person& person, const Transport& except) const override {
    return FindOtherVehicleHolding(world_, person, except);
  }

 private:
  const World& world_;
  VehicleWorld* previous_;
};

TEST_F(VehiclePersonSeatsTest, AGunnerGettingIntoAnotherVehicleLeavesItsTurretFirst) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  const Ref<Transport> van = MakeVehicle("Bus");
  ASSERT_TRUE(bus && van);
  world_.AddVehicle(*bus);
  world_.AddVehicle(*van);
  const WorldCrewLookup lookup(world_);
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *van), bus.Get());
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *bus), nullptr) << "the vehicle asking is left out";
  ASSERT_TRUE(van->GetInDriver(*gunner));
  EXPECT_EQ(bus->GetTurret(0).Gunner(), nullptr) << "the old turret no longer points at the person";
  EXPECT_FALSE(bus->IsCrewMember(*gunner));
  EXPECT_EQ(van->Driver(), gunner.Get());
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *van), nullptr);
  van->CleanUpCrew();
  bus->CleanUpCrew();
}

}  // namespace
