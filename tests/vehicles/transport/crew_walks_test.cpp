/*
 * Walks over the seats of a vehicle with visitor objects and checks who is visited, in what order
 * and when a walk ends. The visitors share one rule: returning true ends the walk and makes the
 * walk itself return true, while false moves on to the next seat. Turret walks start with the
 * driver position, which has no turret, and then go depth first through the turret tree. Crew
 * walks hand over persons instead of seats, and FindCrew leaves the turret gunners out. Searching
 * visitors keep their result in themselves, so it is read after the walk.
 */
#include <gtest/gtest.h>

#include "entities/weapon_animation_sources.h"
#include "entities/weapons_state.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace {

using vehicles_test::VehicleTest;

// Each context visited, as the gunner name of its type ("driver" for the
// driver position), stopping at a name when asked.
class Visits : public ITurretFunc {
 public:
  // The driver position is recognized by its null turretType. The name is recorded before the stop
  // test, so the name that ends a walk is still part of the list.
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    names.push_back(context.turretType != nullptr ? context.turretType->gunnerName.CStr() : "driver");
    contexts.push_back(context);
    return stopAt != nullptr && names.back() == stopAt;
  }
  std::vector<std::string> names;
  std::vector<TurretContext> contexts;
  // Null means that the walk is never stopped. The visitor tests for null first, because comparing
  // a std::string with a null pointer is undefined.
  const char* stopAt = nullptr;
};

class Persons : public ICrewFunc {
 public:
  // Records the person before deciding, so the one stopped at is counted. With stopAt left null no
  // person matches, because the address of a reference is not null.
  bool operator()(Person& person) override {
    seen.push_back(&person);
    return &person == stopAt;
  }
  std::vector<Person*> seen;
  const Person* stopAt = nullptr;
};

class CrewWalksTest : public VehicleTest {
 protected:
  CrewWalksTest() {
    // The tank's tree is main with commander and loader nested in it, then hull. Commander and
    // loader tie at commanding 3, above main's 2 and hull's 1, and both main and hull are primary
    // gunners, so the tests can check how ties are settled.
    UseVehicles(
        " class Bike : VehicleBase { scope = 2; hasDriver = 0; };"
        " class Tank : VehicleBase { scope = 2; transportSoldier = 2; class Turrets {"
        "   class Main : TurretBase { gunnerName = \"main\"; commanding = 2; primaryGunner = 1;"
        "     class Turrets { class Commander : TurretBase { gunnerName = \"commander\"; commanding = 3; };"
        "       class Loader : TurretBase { gunnerName = \"loader\"; commanding = 3; }; }; };"
        "   class Hull : TurretBase { gunnerName = \"hull\"; commanding = 1; primaryGunner = 1; }; }; };");
  }
};

TEST_F(CrewWalksTest, AVehicleWithoutTurretsOrDriverVisitsTheEmptyDriverPositionOnce) {
  const Ref<Transport> bike = MakeVehicle("Bike");
  ASSERT_TRUE(bike);
  Visits visits;
  EXPECT_FALSE(bike->ForEachTurret(visits));
  ASSERT_EQ(visits.contexts.size(), 1u);
  EXPECT_EQ(visits.contexts[0].turret, nullptr);
  EXPECT_EQ(visits.contexts[0].turretType, nullptr);
  EXPECT_EQ(visits.contexts[0].gunner, nullptr);
  // Even with no driver and no turret, the one context carries the vehicle's own weapons state
  // rather than null.
  EXPECT_EQ(visits.contexts[0].weapons, bike->GetWeaponsState());
  EXPECT_FALSE(bike->IsCrewed());
}

TEST_F(CrewWalksTest, NestedTurretsComeRightAfterTheirParentAndAStopEndsEverything) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  Visits all;
  EXPECT_FALSE(tank->ForEachTurret(all));
  EXPECT_EQ(all.names, (std::vector<std::string>{"driver", "main", "commander", "loader", "hull"}));
  // Index 2 is the commander, since the driver position takes index 0 and main index 1. His
  // weapons are those of the nested turret, not of its parent.
  EXPECT_EQ(all.contexts[2].weapons, &tank->GetTurret(0).Nested(0).State());
  Visits stopping;
  stopping.stopAt = "commander";
  EXPECT_TRUE(tank->ForEachTurret(stopping));
  // The walk ends inside main's nested turrets, after driver, main and commander. Neither the
  // loader beside it nor the hull on the outer level may follow.
  EXPECT_EQ(stopping.names.size(), 3u);

  // The visual and extended walks go the same way, with the states of the
  // walked visual state and each nested frame turned by its parent.
  TransportVisualState& state = tank->TransportState();
  // Turns main alone, so a nested turret's frame differs from the vehicle's own orientation.
  state.Turret(0).yRot = 1.0f;
  class Frames : public ITurretFuncEx {
   public:
    bool operator()(EntityAIFull&, const TurretContextEx& context) override {
      states.push_back(context.turretState);
      frames.push_back(context.orientation);
      return false;
    }
    std::vector<TurretVisualState*> states;
    std::vector<Matrix3> frames;
  } frames;
  EXPECT_FALSE(tank->ForEachTurretContext(state, frames));
  ASSERT_EQ(frames.states.size(), 5u);
  EXPECT_EQ(frames.states[0], nullptr);
  // The states are compared by address: the walk has to hand out the states inside the given
  // visual state, at the same places in the tree, so that a visitor can change them.
  EXPECT_EQ(frames.states[2], &state.Turret(0).Nested(0));
  EXPECT_EQ(frames.states[4], &state.Turret(1));
  Matrix3 turned;
  turned.SetRotationY(1.0f);
  // The vehicle's orientation comes first and the parent's turn of 1 radian second. Rotations do
  // not commute in general, so the order matters once the vehicle itself is tilted.
  const Matrix3 expected = Matrix33Multiply(state.Orientation(), turned);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(frames.frames[2].m[i], expected.m[i], 1e-6f);
  // Main's own frame is still the vehicle's orientation although main is turned: a context gives
  // the frame a turret sits in, without its own rotation.
  EXPECT_EQ(frames.frames[1], state.Orientation());
  FindPrimaryGunnerTurretFuncVisualState primary;
  EXPECT_TRUE(tank->ForEachTurretVisualState(state, primary));
  // Hull is a primary gunner's turret as well, but main comes earlier in the walk and stops it.
  EXPECT_EQ(primary.found.turret, &tank->GetTurret(0));
  EXPECT_EQ(primary.found.turretState, &state.Turret(0));
}

TEST_F(CrewWalksTest, TheCommanderIsTheHighestCommandingGunnerAndTheFirstOfEquals) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> main = MakePerson();
  const Ref<Person> commander = MakePerson();
  const Ref<Person> loader = MakePerson();
  tank->GetTurret(0).SetGunner(main.Get());
  tank->GetTurret(0).Nested(0).SetGunner(commander.Get());
  tank->GetTurret(0).Nested(1).SetGunner(loader.Get());
  FindCommander find;
  // False although a commander is found: the highest value may come last, so this visitor cannot
  // stop early. Main gives 2, commander raises it to 3, and the loader's equal 3 does not replace
  // him.
  EXPECT_FALSE(tank->ForEachTurret(find));
  EXPECT_EQ(find.unit, commander.Get());
  EXPECT_FLOAT_EQ(find.best, 3.0f);
  // The comparison is strict. The commander's 3 beats 2.5 and stops the walk, while against 3.0
  // nobody is better and the walk runs to its end.
  IsBetterCommander better(2.5f);
  EXPECT_TRUE(tank->ForEachTurret(better));
  IsBetterCommander none(3.0f);
  EXPECT_FALSE(tank->ForEachTurret(none));
  FindTurretFunc turretOf(loader.Get());
  EXPECT_TRUE(tank->ForEachTurret(turretOf));
  EXPECT_EQ(turretOf.found.turret, &tank->GetTurret(0).Nested(1));
}

TEST_F(CrewWalksTest, TheWeaponAnimationsFindTheTurretOrPersonCarryingTheWeapon) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  EntityType* const gun = PlainType("ItemBase");
  const Ref<EntityAI> turretGun = MakeItem();
  const Ref<EntityAI> driverGun = MakeItem();
  WeaponsState& turret = tank->GetTurret(0).Nested(1).GetWeaponsState();
  tank->GetTurret(0).Nested(1).Items().AddWeapon(*tank, *turretGun);
  FindWeaponsFunc inTurret(*gun);
  EXPECT_TRUE(tank->VisitTurretWeapons(inTurret));
  EXPECT_EQ(inTurret.Found(), &turret);
  // The loader's turret keeps its gun, so two places now match the type and the result shows which
  // one is visited first.
  tank->DriverItems().AddWeapon(*tank, *driverGun);
  FindWeaponsFunc atDriver(*gun);
  EXPECT_TRUE(tank->VisitTurretWeapons(atDriver)) << "the driver position comes first";
  EXPECT_EQ(atDriver.Found(), tank->GetWeaponsState());
  // No weapon aboard is of this type, so the walk must end without a match even though both guns
  // are still carried.
  FindWeaponsFunc other(*PlainType("PersonBase"));
  EXPECT_FALSE(tank->VisitTurretWeapons(other));
  const Ref<Person> person = MakePerson();
  FindWeaponsFunc elsewhere(*gun);
  EXPECT_FALSE(person->VisitTurretWeapons(elsewhere));
  tank->DriverItems().RemoveAllWeapons();
  tank->GetTurret(0).Nested(1).Items().RemoveAllWeapons();
}

TEST_F(CrewWalksTest, FindCrewVisitsDriverAndCargoWhileIsCrewInTurretAddsTheGunners) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*driver));
  // Takes the second of the two cargo seats and leaves the first empty, so the lists below also
  // show that an empty seat is skipped.
  ASSERT_TRUE(tank->GetInCargo(*rider, 1));
  tank->GetTurret(1).SetGunner(gunner.Get());
  Persons crew;
  EXPECT_FALSE(tank->FindCrew(crew));
  EXPECT_EQ(crew.seen, (std::vector<Person*>{driver.Get(), rider.Get()}));
  Persons everyone;
  EXPECT_FALSE(tank->IsCrewInTurret(everyone));
  // The gunner comes between driver and rider, so the turrets are walked before the cargo.
  EXPECT_EQ(everyone.seen, (std::vector<Person*>{driver.Get(), gunner.Get(), rider.Get()}));
  Persons stopped;
  stopped.stopAt = gunner.Get();
  EXPECT_TRUE(tank->IsCrewInTurret(stopped));
  // The stop at the gunner must also keep the cargo from being walked, which leaves the driver and
  // the gunner.
  EXPECT_EQ(stopped.seen.size(), 2u);
  // The driver's context is the driver position.
  FindTurretFunc driverPosition(driver.Get());
  EXPECT_TRUE(tank->ForEachTurret(driverPosition));
  EXPECT_EQ(driverPosition.found.turret, nullptr);
  EXPECT_EQ(driverPosition.found.turretType, nullptr);
  std::vector<NetworkObject*> children;
  EXPECT_FALSE(tank->ForEachChildren([&](NetworkObject& object) {
    children.push_back(&object);
    return false;
  }));
  // Two children although three persons are aboard. The lambda returns false each time, so this is
  // the full count; which objects they are is not checked.
  EXPECT_EQ(children.size(), 2u);
}

TEST_F(CrewWalksTest, GettingOutTakesThePersonOutOfItsSeat) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  tank->GetTurret(0).Nested(1).SetGunner(gunner.Get());
  ASSERT_TRUE(tank->GetInCargo(*rider, 0));
  EXPECT_TRUE(tank->IsCrewed());
  EjectCrewFunctor eject(*tank);
  // This walk does not reach turret gunners, so it empties the cargo seat but leaves the loader's
  // turret occupied. The second functor below is needed to clear that one.
  EXPECT_FALSE(tank->FindCrew(eject));
  EXPECT_FALSE(tank->CargoItem(0).man);
  // EjectAliveGunner lets the living gunner of an ejecting turret leave.
  EjectAliveGunner ejectGunners;
  EXPECT_FALSE(tank->ForEachTurret(ejectGunners));
  EXPECT_EQ(tank->GetTurret(0).Nested(1).Gunner(), nullptr);
  EXPECT_FALSE(tank->IsCrewed());
  CleanUpGunner cleanUp;
  // By now the turrets are empty, so this shows that the clean-up visitor passes over seats
  // without a gunner and does not stop the walk.
  EXPECT_FALSE(tank->ForEachTurret(cleanUp));
}

}  // namespace
