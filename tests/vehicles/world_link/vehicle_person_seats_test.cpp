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

// Installs the vehicles' answer to who sits where for the length of a test and restores the
// earlier one afterwards. Its bus has a driver's seat, two cargo seats and one turret.
class VehiclePersonSeatsTest : public vehicles_test::VehicleTest {
 protected:
  VehiclePersonSeatsTest() : previous_(InstallVehiclePersonSeats()) {
    UseVehicles(
        " class Bus : VehicleBase { scope = 2; transportSoldier = 2;"
        "   class Turrets { class Main : TurretBase {}; }; };");
  }
  ~VehiclePersonSeatsTest() override { InstallPersonSeats(previous_); }

  // Declared before world_ because the World is given the address of its clock.
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldInputSteppable steppable_;
  const PersonSeats* previous_;
};

TEST_F(VehiclePersonSeatsTest, APlayerSeatedInAVehicleControlsItUntilItGetsOut) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> person = MakePerson();
  // The camera object is the link from the player's number to the person. The link stays on the
  // person throughout, and what the player controls follows from where that person sits.
  world_.CameraObjects().SetPlayerCameraObject(kPlayer, person.Get());
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), person.Get()) << "on foot";
  EXPECT_FALSE(steppable_.InVehicle(kPlayer));

  ASSERT_TRUE(bus->GetInDriver(*person));
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), bus.Get());
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), bus.Get()) << "the driver";
  EXPECT_TRUE(steppable_.InVehicle(kPlayer));

  // Changes seats without getting out, so control must stay with the bus although its driver's
  // seat is now empty.
  ASSERT_TRUE(bus->ChangePosition(kActionMoveToCargo, *person, 1));
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), bus.Get()) << "moved to a cargo seat";

  ASSERT_TRUE(bus->GetOutOfPosition(*person, kIdentityMatrix4, true));
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), nullptr);
  EXPECT_EQ(steppable_.ControlledBy(kPlayer), person.Get()) << "out again";
  EXPECT_FALSE(steppable_.InVehicle(kPlayer));
  // Unlinked before the local reference to the person goes, so the World keeps no pointer to it.
  world_.CameraObjects().SetPlayerCameraObject(kPlayer, nullptr);
  bus->CleanUpCrew();
}

TEST_F(VehiclePersonSeatsTest, ACrewPlaceNamingAVehicleWhoseSeatsDoNotHoldThePersonSeatsNobody) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> person = MakePerson();
  // The person's own record claims a place in the bus, but nobody was put into the bus's seats.
  // VehicleOf must therefore check the claim against the vehicle and not take the record at its
  // word.
  InventoryLocation stale;
  stale.type = InventoryPlace::kVehicle;
  stale.parent = bus.Get();
  stale.item = person.Get();
  stale.col = 1;
  person->SetCurrentInventoryLocation(stale);
  EXPECT_EQ(ThePersonSeats().VehicleOf(*person), nullptr);
  EXPECT_EQ(ThePersonSeats().VehicleOf(*bus), nullptr) << "a vehicle sits in nothing";
}

// The World's vehicles answer whose crew holds a person, and a person
// getting out joins the World's vehicles, as the server's services do.
class WorldCrewLookup final : public VehicleWorld {
 public:
  // world_ is declared before previous_, so the reference is bound before this object is installed
  // and can be called.
  explicit WorldCrewLookup(World& world) : world_(world), previous_(InstallVehicleWorld(this)) {}
  ~WorldCrewLookup() override { InstallVehicleWorld(previous_); }
  Transport* OtherVehicleHolding(const Person& person, const Transport& except) const override {
    return FindOtherVehicleHolding(world_, person, except);
  }
  void AddToVehicleLists(Person& person) override { world_.AddVehicle(person); }

 private:
  World& world_;
  VehicleWorld* previous_;
};

TEST_F(VehiclePersonSeatsTest, AGunnerSitsInItsVehicleUntilItGetsOut) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  const Ref<Person> gunner = MakePerson();
  // The turret path is tested by itself because the gunner's place is not in its own record, so
  // the seat has to be found another way.
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
  EXPECT_EQ(ThePersonSeats().VehicleOf(*gunner), bus.Get()) << "a gunner has no crew place to name it";
  bus->GetOutOfPosition(*gunner, kIdentityMatrix4, false);
  EXPECT_EQ(ThePersonSeats().VehicleOf(*gunner), nullptr);
  // Leaving must also cut the tie to the parent, or the person would go on counting as part of the
  // bus.
  EXPECT_EQ(gunner->HierParent(), nullptr);
  bus->CleanUpCrew();
}

// Counts by identity over the listed entities and the out list together. 1 means the person is in
// exactly one place, 0 that it was lost, and 2 that it is in both or entered twice.
int32_t TimesMet(const World& world, const Entity& wanted) {
  int32_t met = 0;
  world.ForEachEntity(World::kListedEntities | World::kOutVehicles,
                      [&](Entity& entity) { met += &entity == &wanted ? 1 : 0; });
  return met;
}

// Seated, a person is carried out of the World's lists (and its grid) at
// the lists' next clean-up; getting out puts it back into the vehicles.
TEST_F(VehiclePersonSeatsTest, APersonGettingInLeavesTheWorldsListsAndGettingOutJoinsThemAgain) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  world_.AddVehicle(*bus);
  WorldCrewLookup lookup(world_);
  // The ways in take different arguments. Lambdas without captures convert to this plain function
  // pointer, so one loop can run them all.
  struct Seat {
    const char* name;
    bool (*getIn)(Transport&, Person&);
  };
  const Seat seats[] = {
      {"driver", [](Transport& vehicle, Person& person) { return vehicle.GetInDriver(person); }},
      {"cargo", [](Transport& vehicle, Person& person) { return vehicle.GetInCargo(person, -1); }},
      {"gunner", [](Transport& vehicle, Person& person) { return vehicle.GetInTurret(vehicle.GetTurret(0), person); }},
  };
  for (const Seat& seat : seats) {
    SCOPED_TRACE(seat.name);
    // A new person for each seat, while the bus is shared. Each turn has to leave its seat empty
    // for the next.
    const Ref<Person> person = MakePerson();
    world_.AddVehicle(*person);
    ASSERT_NE(person->List(), nullptr);
    ASSERT_TRUE(seat.getIn(*bus, *person));
    // Getting in merely asks for the move out; this clean-up performs it. Checked before this
    // line, the person would still be listed.
    world_.CleanUpDistributed(world_.Vehicles());
    EXPECT_EQ(person->List(), nullptr) << "out of the lists";
    EXPECT_EQ(TimesMet(world_, *person), 1) << "in the out list only";
    EXPECT_EQ(person->HierParent(), bus.Get());

    // Drops what getting in may have logged, so the check below concerns getting out alone.
    recorder_.Clear();
    ASSERT_TRUE(bus->GetOutOfPosition(*person, kIdentityMatrix4, true));
    EXPECT_NE(person->List(), nullptr) << "listed again";
    EXPECT_EQ(TimesMet(world_, *person), 1) << "and no longer in the out list";
    EXPECT_EQ(person->HierState(), Entity::kNoParent);
    EXPECT_FALSE(Logged("already in landscape"));
    // A move out still pending from the first ride would take effect now, so the lists are cleaned
    // once more.
    world_.CleanUpDistributed(world_.Vehicles());
    EXPECT_NE(person->List(), nullptr) << "not carried out again";
  }
  bus->CleanUpCrew();
}

// Out again before the clean-up carried it out: the move out is called
// off and the person stays where it is listed, both lines said.
TEST_F(VehiclePersonSeatsTest, APersonGettingOutBeforeItLeftTheListsStaysListedWithBothLines) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  ASSERT_TRUE(bus);
  WorldCrewLookup lookup(world_);
  const Ref<Person> person = MakePerson();
  world_.AddVehicle(*person);
  // No clean-up follows before the person gets out again, so the move out is still pending at that
  // point.
  ASSERT_TRUE(bus->GetInDriver(*person));
  recorder_.Clear();
  bus->GetOutDriver(kIdentityMatrix4, true, false);
  // The first two checks look for the beginning and end of one message, leaving out the person's
  // name between them; the third looks for the other message.
  EXPECT_TRUE(Logged("GetOutAny soldier "));
  EXPECT_TRUE(Logged(" already in landscape"));
  EXPECT_TRUE(Logged(": Getting out while IsMoveOutInProgress"));
  // With the move out called off, this pass must find nothing to do. Had it stayed pending, the
  // person would vanish from the lists while standing on the ground.
  world_.CleanUpDistributed(world_.Vehicles());
  EXPECT_NE(person->List(), nullptr) << "the move out was called off";
  EXPECT_EQ(TimesMet(world_, *person), 1);
  EXPECT_EQ(person->CurrentLocation().type, InventoryPlace::kGround);
}

TEST_F(VehiclePersonSeatsTest, AGunnerGettingIntoAnotherVehicleLeavesItsTurretFirst) {
  const Ref<Transport> bus = MakeVehicle("Bus");
  // The same class as the first, so the two vehicles differ in identity alone.
  const Ref<Transport> van = MakeVehicle("Bus");
  ASSERT_TRUE(bus && van);
  // The search for another holder is handed the World, so both vehicles are entered there before
  // anyone is seated.
  world_.AddVehicle(*bus);
  world_.AddVehicle(*van);
  const WorldCrewLookup lookup(world_);
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(bus->GetInTurret(bus->GetTurret(0), *gunner));
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *van), bus.Get());
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *bus), nullptr) << "the vehicle asking is left out";
  // No explicit getting out comes first: taking the new seat has to clear the old one, through the
  // lookup installed above.
  ASSERT_TRUE(van->GetInDriver(*gunner));
  EXPECT_EQ(bus->GetTurret(0).Gunner(), nullptr) << "the old turret no longer points at the person";
  EXPECT_FALSE(bus->IsCrewMember(*gunner));
  EXPECT_EQ(van->Driver(), gunner.Get());
  // With the van left out and the turret emptied, no vehicle remains to be found, so the person is
  // held in one place only.
  EXPECT_EQ(FindOtherVehicleHolding(world_, *gunner, *van), nullptr);
  van->CleanUpCrew();
  bus->CleanUpCrew();
}

}  // namespace
