// Scripts on a crewed vehicle's crew and locks: who sits where (driver,
// gunner, commander, the whole crew, a turret's gunner, free positions),
// what a person or another object answers instead, seating units at once
// in each position and out again, and the vehicle's, its driver's, cargo
// seats' and turrets' locks.

#include "bindings/commands/handlers/crew_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "entities/person.h"
#include "tests/bindings/commands/registry/armed_unit_fixture.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/recording_frame_functions.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_type.h"
#include "vehicles/ground/tank_or_car_visual_state.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"

namespace vorn::test {
namespace crew_commands_test {
namespace {

using armed_unit_fixture::ClientNetwork;
using armed_unit_fixture::Interpreter;

// A tank whose main turret (the primary gunner's) carries the commander's
// turret, a hull turret beside it and four cargo seats; a jeep of a driver
// and four cargo seats.
std::string CrewClasses() {
  // The order of the turret classes fixes the paths the scripts use: Main is [0], the Commander
  // nested in it [0, 0] and Hull [1]. Main() and Hull() depend on the same order. The car's
  // capacities are just as binding: its test works with 5 units of oil, 1 of brake fluid and no
  // coolant.
  return VehicleBaseClass("crewtransport") + kCrewClasses +
         " class Tank : VehicleBase { scope = 2; transportSoldier = 4; class Turrets {"
         "   class Main : TurretBase { primaryGunner = 1;"
         "     class Turrets { class Commander : TurretBase { primaryObserver = 1; commanding = 3; }; }; };"
         "   class Hull : TurretBase { commanding = 2; }; }; };"
         " class Jeep : VehicleBase { scope = 2; transportSoldier = 4; };"
         " class Car : VehicleBase { scope = 2; simulation = \"crewtankorcar\"; canFloat = 0; defaultThrust = 0.6;"
         "   gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 5;"
         "   coolantCapacity = 0; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
         "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
         "   electricConsumptionEngine = 1; electricConsumptionLights = 2; electricOutputEngine = 3; };";
}

// Adds no behaviour, so what the car test sees through it is TankOrCar's own.
class CrewTankOrCar final : public TankOrCar {
 public:
  using TankOrCar::TankOrCar;
};

// Registered under "crewtankorcar", the simulation the Car class names, so that making a "Car"
// ends in a CrewTankOrCar.
class CrewTankOrCarType final : public TankOrCarType {
 public:
  using TankOrCarType::TankOrCarType;
  Object* CreateEntity(bool flag) override { return new CrewTankOrCar(this, flag); }
};

// Each test gets a new tank, a new jeep and five new people on foot, reachable both from C++ and
// as script variables. The script variables and the simulation registrations live outside the
// fixture object, so the destructor has to undo them by hand.
class CrewCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  CrewCommandsTest() : ArmedUnitCommandsTest("", CrewClasses()) {
    // The simulations are registered before the first Make, because the classes name them and
    // creating a vehicle needs them.
    RegisterVehicleSimulation<TransportType>("crewtransport");
    RegisterVehicleSimulation<CrewTankOrCarType>("crewtankorcar");
    tank_ = Make("Tank");
    jeep_ = Make("Jeep");
    Set("tank", tank_.Get());
    Set("jeep", jeep_.Get());
    // Numbers that are not finite, as scripts may hold them.
    Interpreter::State().VarSet("inf", GameValue(std::numeric_limits<float>::infinity()), false, false,
                                &DefaultNamespace());
    Interpreter::State().VarSet("nan", GameValue(std::numeric_limits<float>::quiet_NaN()), false, false,
                                &DefaultNamespace());
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      people_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
      Set(name, people_.back().Get());
    }
  }
  // Takes things down in the reverse direction: script variables first, then the seating, then the
  // people and vehicles, and last the registrations the vehicles were made through. A test that
  // sets a further variable must clear it itself, as the car test does.
  ~CrewCommandsTest() override {
    for (const char* name : {"tank", "jeep", "a", "b", "c", "d", "e", "inf", "nan"}) {
      Interpreter::State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    }
    // People leave their seats while both sides still exist. A vehicle is null here if Make
    // failed, hence the check.
    for (const Ref<Transport>& vehicle : {tank_, jeep_}) {
      if (vehicle) vehicle->CleanUpCrew();
    }
    people_.clear();
    tank_ = nullptr;
    jeep_ = nullptr;
    UnregisterVehicleSimulation("crewtransport");
    UnregisterVehicleSimulation("crewtankorcar");
  }

  // Returns null when the class could not be created or is no transport, so tests begin with
  // ASSERT_TRUE on the vehicles they use. The checks here are EXPECT because a gtest ASSERT cannot
  // be used in a function that returns a value.
  Ref<Transport> Make(const char* name) {
    // The Ref takes hold of the object before its kind is checked, so one of the wrong kind is
    // released on the early return.
    Ref<Object> made(::NewVehicle(name, "", false, &bank_));
    EXPECT_TRUE(made && made->IsKindOf(NetworkObjectKind::Transport)) << name;
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) return nullptr;
    return Ref<Transport>(static_cast<Transport*>(made.Get()));
  }
  Person& A() { return *people_[0]; }
  Person& B() { return *people_[1]; }
  // Refers into tank_, so the tank must exist when this is called.
  Turret& Main() { return tank_->GetTurret(0); }
  Turret& Hull() { return tank_->GetTurret(1); }
  // Builds the text that Text gives for a script that failed, so errors can stand in the same
  // tables as ordinary answers.
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }
  // The answer is a std::string and not a plain pointer because ErrorOf builds its text at run
  // time.
  struct Case {
    const char* script;
    std::string answer;
  };
  // The objects of the script's array answer, in order.
  static std::vector<Object*> Objects(const std::string& script) {
    std::vector<Object*> objects;
    const GameValue answer = Run(script);
    // A failed script gives an empty list here, just as an empty crew would. Tests that expect
    // nobody therefore compare Text with "[]" instead.
    if (answer.GetType() != GameArray) return objects;
    for (const GameValue& element : answer.GetArray()) objects.push_back(GameValueToWorldObject(element));
    return objects;
  }
  std::vector<Object*> People(std::initializer_list<int> indices) const {
    std::vector<Object*> objects;
    for (const int index : indices) objects.push_back(people_[index].Get());
    return objects;
  }
  // Runs the cases in order on the same objects, so what one script changes is still there for the
  // next. A mismatch is reported with its script and the remaining cases still run.
  static void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  }

  Ref<Transport> tank_;
  Ref<Transport> jeep_;
  // Indices 0 to 4 are the script's a to e, so People({1, 3}) means b and d.
  std::vector<Ref<Person>> people_;
};

// Objects that are no vehicle answer without an error: a person is its own driver, gunner,
// commander and vehicle, while other objects give an empty crew, null or -1. Position names ignore
// case. The four free cargo seats are the class's transportSoldier, and "gunner" counts 0 although
// nobody sits in the main turret.
TEST_F(CrewCommandsTest, AnEmptyVehicleAPersonAndOtherObjectsAnswerTheirOwnCrew) {
  ASSERT_TRUE(tank_ && jeep_);
  EXPECT_EQ(Objects("crew a"), People({0}));
  Expect({
      {"crew tank", "[]"},
      {"crew unit", "[]"},
      {"crew objNull", "[]"},
      {"driver a == a", "true"},
      {"gunner a == a", "true"},
      {"commander a == a", "true"},
      {"isNull driver objNull", "true"},
      {"isNull gunner objNull", "true"},
      {"isNull commander objNull", "true"},
      {"isNull driver tank", "true"},
      {"vehicle a == a", "true"},
      {"vehicle unit == unit", "true"},
      {"a in a", "true"},
      {"a in tank", "false"},
      {"objNull in objNull", "false"},
      {"effectiveCommander a == a", "true"},
      {"isNull effectiveCommander tank", "true"},
      {"isNull effectiveCommander unit", "true"},
      {"cargoIndex a", "-1"},
      {"cargoIndex objNull", "-1"},
      {"tank emptyPositions \"Driver\"", "1"},
      {"tank emptyPositions \"COMMANDER\"", "1"},
      {"tank emptyPositions \"cargo\"", "4"},
      {"tank emptyPositions \"gunner\"", "0"},
      {"jeep emptyPositions \"commander\"", "0"},
      {"a emptyPositions \"driver\"", "0"},
      {"isNull (tank turretUnit [0])", "true"},
      {"isNull (a turretUnit [0])", "true"},
      {"tank turretUnit [0, \"0\"]", ErrorOf(EvalType)},
  });
}

TEST_F(CrewCommandsTest, UnitsMovedInTakeEachPositionAndTheCrewListsThemInOrder) {
  ASSERT_TRUE(tank_);
  // The cargo passenger goes in first although cargo comes last in the crew list, so the order
  // checked below can only come from the seats and not from the order of boarding.
  Run("a moveInCargo tank; b moveInDriver tank; c moveInCommander tank; d moveInGunner tank;"
      "e moveInTurret [tank, [1]]");
  EXPECT_EQ(tank_->Driver(), &B());
  EXPECT_EQ(Main().Gunner(), people_[3].Get());
  EXPECT_EQ(tank_->PrimaryObserverTurret()->Gunner(), people_[2].Get());
  EXPECT_EQ(Hull().Gunner(), people_[4].Get());
  EXPECT_EQ(tank_->CargoSeatOf(A()), 0);
  // The indices read b, d, c, e, a: the driver, the main turret, the commander's turret nested in
  // it, the hull turret, then cargo. A turret's own children come before its next sibling.
  EXPECT_EQ(Objects("crew tank"), People({1, 3, 2, 4, 0})) << "driver, turrets in order, cargo";
  // A turret path of [1.2] finds turret 1, while a path that leads to no turret, or an empty one,
  // gives null and no error. With one of the four cargo seats taken, three are left.
  Expect({
      {"driver tank == b", "true"},
      {"gunner tank == d", "true"},
      {"commander tank == c", "true"},
      {"tank turretUnit [0, 0] == c", "true"},
      {"tank turretUnit [1.2] == e", "true"},
      {"isNull (tank turretUnit [2])", "true"},
      {"isNull (tank turretUnit [])", "true"},
      {"vehicle a == tank", "true"},
      {"a in tank", "true"},
      {"a in a", "false"},
      {"tank in tank", "true"},
      {"tank emptyPositions \"driver\"", "0"},
      {"tank emptyPositions \"commander\"", "0"},
      {"tank emptyPositions \"cargo\"", "3"},
  });
  // Checks only that the command answers with some value. Which of the crew is chosen is left open
  // here.
  EXPECT_FALSE(Text("effectiveCommander tank") == "<null>");
}

TEST_F(CrewCommandsTest, AGunnerOfAVehicleWithoutAPrimaryGunnerTurretIsNull) {
  ASSERT_TRUE(jeep_);
  // The jeep has no turrets, so the second move finds no seat and b stays on foot. The crew is
  // then the driver alone.
  Run("a moveInDriver jeep; b moveInGunner jeep");
  EXPECT_EQ(jeep_->Driver(), &A());
  EXPECT_EQ(Objects("crew jeep"), People({0}));
  Expect({{"isNull gunner jeep", "true"}, {"vehicle b == b", "true"}});
}

TEST_F(CrewCommandsTest, CargoSeatsAreTakenByIndexOrAnyAndAnIndexOutsideTheSeatsDoesNothing) {
  ASSERT_TRUE(jeep_);
  // Seat numbers count from 0, -1 asks for any free seat, and other numbers outside the four seats
  // leave the person on foot, as 7 and -2 show for b.
  Run("a moveInCargo [jeep, 2]");
  EXPECT_EQ(jeep_->CargoSeatOf(A()), 2);
  Run("b moveInCargo [jeep, 7]");
  Run("b moveInCargo [jeep, -2]");
  EXPECT_EQ(Text("vehicle b == b"), "true");
  Run("b moveInCargo [jeep, -1]");
  EXPECT_EQ(jeep_->CargoSeatOf(B()), 0) << "the first free seat";
  // The fraction is cut off: 2.9 means seat 2, which a holds, so c gets seat 1, the first one free
  // after b took 0. Rounding would have given the free seat 3 instead.
  Run("c moveInCargo [jeep, 2.9]");
  EXPECT_EQ(jeep_->CargoSeatOf(*people_[2]), 1) << "seat 2 is taken: the vehicle chooses another";
  // A wrong number of elements answers EvalDim and a wrong element type EvalType. 1e30 is a number
  // but fits no 32-bit index, so it does nothing, like any seat outside the vehicle. "<null>" is
  // the text of a command that answers nothing.
  Expect({
      {"d moveInCargo [jeep]", ErrorOf(EvalDim)},
      {"d moveInCargo [jeep, 1, 2]", ErrorOf(EvalDim)},
      {"d moveInCargo [1, jeep]", ErrorOf(EvalType)},
      {"d moveInCargo [jeep, \"1\"]", ErrorOf(EvalType)},
      {"d moveInCargo [jeep, 1e30]", "<null>"},
      {"d moveInTurret [tank]", ErrorOf(EvalDim)},
      {"d moveInTurret [tank, [\"0\"]]", ErrorOf(EvalType)},
      {"unit moveInDriver tank", "<null>"},
      {"d moveInDriver unit", "<null>"},
  });
  // Person d was named in all of the calls above but one, so still being on foot shows that none
  // of them moved it.
  EXPECT_EQ(Text("vehicle d == d"), "true");
  EXPECT_EQ(tank_->Driver(), nullptr) << "no person, no move";
}

TEST_F(CrewCommandsTest, AUnitInAnotherVehicleStaysThereAndTheReportNamesBoth) {
  ASSERT_TRUE(tank_ && jeep_);
  Run("a moveInDriver jeep");
  // Recording starts after the first, successful move, so the lines counted below come from the
  // refused ones.
  const RecordingFrameFunctions report;
  // One script for each way of moving in, with cargo both by vehicle and by seat. Each must leave
  // a at the jeep's wheel and write one line, which makes the six expected below.
  for (const char* script : {"a moveInDriver tank", "a moveInGunner tank", "a moveInCommander tank",
                             "a moveInTurret [tank, [1]]", "a moveInCargo tank", "a moveInCargo [tank, 0]"}) {
    Run(script);
    EXPECT_EQ(jeep_->Driver(), &A()) << script;
  }
  EXPECT_EQ(Text("crew tank"), "[]");
  const std::vector<std::string> lines = report.Texts(Slot::LstF);
  int named = 0;
  for (const std::string& line : lines) {
    // Only the fixed parts of the line are matched, so the names in it may change freely and other
    // log lines are not counted.
    if (line.find("MoveIn: Soldier ") == 0 && line.find(" already in vehicle ") != std::string::npos) ++named;
  }
  EXPECT_EQ(named, 6);
  Run("a moveInDriver jeep");
  EXPECT_EQ(jeep_->Driver(), &A()) << "already in this vehicle: nothing happens";
}

TEST_F(CrewCommandsTest, MoveOutSeatsAUnitOnFootAndOnlyTheServerMovesUnitsIn) {
  ASSERT_TRUE(jeep_);
  Run("a moveInCargo jeep");
  ASSERT_EQ(jeep_->CargoSeatOf(A()), 0);
  // The unit and the null object have no seat to leave. They share one script with a to show that
  // moving them out does nothing.
  Run("moveOut a; moveOut unit; moveOut objNull");
  // -1 is the answer for a person who holds no cargo seat.
  EXPECT_EQ(jeep_->CargoSeatOf(A()), -1);
  EXPECT_EQ(Text("vehicle a == a"), "true");

  ClientNetwork client;
  // The world network is global and client lives on this test's stack, so the previous one must be
  // put back before the test ends. The checks in between are EXPECT, which do not return early and
  // skip that step.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // The jeep has no gunner's, commander's or other turret, yet those commands answer EvalAccess
  // too: the right to move units is decided before any seat is looked for.
  Expect({
      {"a moveInDriver jeep", ErrorOf(EvalAccess)},
      {"a moveInGunner jeep", ErrorOf(EvalAccess)},
      {"a moveInCommander jeep", ErrorOf(EvalAccess)},
      {"a moveInTurret [jeep, [0]]", ErrorOf(EvalAccess)},
      {"a moveInCargo jeep", ErrorOf(EvalAccess)},
      {"a moveInCargo [jeep, 0]", ErrorOf(EvalAccess)},
  });
  InstallWorldNetwork(previous);
  EXPECT_EQ(Text("crew jeep"), "[]");
}

TEST_F(CrewCommandsTest, LocksStoreTheirStatesAndASeatOutsideTheVehicleChangesNothing) {
  ASSERT_TRUE(tank_);
  const RecordingFrameFunctions report;
  // One script and the number the vehicle's lock field must hold after it.
  struct Lock {
    const char* script;
    int32_t state;
  };
  // The cases build on each other. A true locks with 2 and a false gives 1, while a number is
  // rounded, so 2.6 becomes 3, unlike a cargo seat index, which is cut. An unknown state name
  // leaves 0 after "unlocked", and nan and inf leave the 3 set just before them.
  for (const Lock& lock : {Lock{"tank lock true", 2}, Lock{"tank lock false", 1}, Lock{"tank lock 2.6", 3},
                           Lock{"tank setVehicleLock \"unlocked\"", 0}, Lock{"tank setVehicleLock \"NoSuch\"", 0},
                           Lock{"tank setVehicleLock \"LockedPlayer\"", 3}, Lock{"tank lock nan", 3}, Lock{"tank lock inf", 3}}) {
    Run(lock.script);
    EXPECT_EQ(tank_->lock, lock.state) << lock.script;
  }
  // The locks set here stay in place from case to case. Seat 5 lies outside the four cargo seats
  // and reads back false, and so does seat -1 even when all cargo is locked. Locking [0, 0] locks
  // the commander's turret but not the main turret that carries it. The driver's lock and that
  // turret lock are still needed at the end of the test.
  Expect({
      {"locked tank", "3"},
      {"locked a", "-1"},
      {"locked objNull", "-1"},
      {"lockedDriver tank", "false"},
      {"tank lockDriver true; lockedDriver tank", "true"},
      {"lockedDriver a", "false"},
      {"tank lockCargo [5, true]; tank lockedCargo 5", "false"},
      {"tank lockCargo [1, true]; [tank lockedCargo 0, tank lockedCargo 1]", "[false,true]"},
      {"tank lockCargo true; [tank lockedCargo 0, tank lockedCargo 3, tank lockedCargo -1]", "[true,true,false]"},
      {"tank lockCargo false; tank lockedCargo 1", "false"},
      {"tank lockCargo [1]", ErrorOf(EvalDim)},
      {"tank lockCargo [1, 1]", ErrorOf(EvalType)},
      {"tank lockTurret [[0, 0], true]; [tank lockedTurret [0, 0], tank lockedTurret [0]]", "[true,false]"},
      {"tank lockTurret [[7], true]; tank lockedTurret [7]", "false"},
      {"tank lockTurret [[0]]", ErrorOf(EvalDim)},
      {"a lockTurret [[0], true]; a lockedTurret [0]", "false"},
  });
  EXPECT_TRUE(tank_->driverLocked);
  EXPECT_TRUE(tank_->PrimaryObserverTurret()->locked);
  // The seats and turrets that do not exist were passed over without an error in the log.
  EXPECT_TRUE(report.Texts(Slot::ErrF).empty());
  // Both seats are empty and both people are on foot, so the locks left by the cases above are the
  // only thing that can keep them out.
  Run("b moveInDriver tank; c moveInCommander tank");
  EXPECT_EQ(tank_->Driver(), nullptr) << "a locked driver's seat takes nobody";
  EXPECT_EQ(tank_->PrimaryObserverTurret()->Gunner(), nullptr) << "nor a locked turret";
}

}  // namespace
}  // namespace crew_commands_test
}  // namespace vorn::test

namespace vorn::test {
namespace crew_commands_test {
namespace {

TEST_F(CrewCommandsTest, TheFuelIsAShareOfTheTankAndANumberThatIsNotFiniteChangesNothing) {
  ASSERT_TRUE(tank_);
  const float full = tank_->GetFuel();
  EXPECT_FLOAT_EQ(full, 50.0f) << "a new vehicle's tank is full";
  Run("tank setFuel 0.25");
  // setFuel takes a share and GetFuel gives an amount: 0.25 of the 50 in a full tank is 12.5.
  EXPECT_FLOAT_EQ(tank_->GetFuel(), 12.5f);
  Run("tank setFuel nan");
  Run("tank setFuel inf");
  EXPECT_FLOAT_EQ(tank_->GetFuel(), 12.5f) << "nothing for a number that is not finite";
  Run("tank setFuel 3");
  EXPECT_FLOAT_EQ(tank_->GetFuel(), 50.0f) << "clamped to the tank";
  Run("tank setFuel -1");
  EXPECT_FLOAT_EQ(tank_->GetFuel(), 0.0f);
  // A person has no tank to fill, so the call changes nothing and "fuel a" still answers 1 below.
  Run("a setFuel 0.5");
  Expect({
      {"fuel tank", "0"},
      {"fuel a", "1"},
      {"fuel objNull", "0"},
  });
  // The tank was emptied by the -1 above, so a refuelling that worked would show as 50 and not 0.
  tank_->SetDamage(1.0f, true);
  Run("tank setFuel 1");
  EXPECT_FLOAT_EQ(tank_->GetFuel(), 0.0f) << "a destroyed vehicle is not refuelled";
}

// The switches are set by script and read back, on the tank and on objects without such a switch.
// A person's engine always reads as on here, and the null object counts as simulated.
TEST_F(CrewCommandsTest, TheEngineArmourSimulationAndCopilotSwitchesReadBack) {
  ASSERT_TRUE(tank_);
  Expect({
      {"isEngineOn tank", "false"},
      {"tank engineOn true; isEngineOn tank", "true"},
      {"tank engineOn false; isEngineOn tank", "false"},
      {"isEngineOn a", "true"},
      {"isEngineOn objNull", "false"},
      {"a engineOn true; isEngineOn a", "true"},
      {"isCopilotEnabled tank", "true"},
      {"isCopilotEnabled a", "false"},
      {"simulationEnabled tank", "true"},
      {"simulationEnabled objNull", "true"},
      {"vehicleVarName tank", "\"\""},
      {"vehicleVarName objNull", "\"\""},
  });
  // Armour is the complement of damage: 0 is raised to 0.03 and gives a damage of 0.97, and 0.6
  // gives 0.4. The second call also shows that the command can lower the damage again.
  Run("tank setVehicleArmor 0");
  EXPECT_NEAR(tank_->GetDamage(), 0.97f, 1e-6f) << "the lowest armour is 0.03";
  Run("tank setVehicleArmor 0.6");
  EXPECT_NEAR(tank_->GetDamage(), 0.4f, 1e-6f);
  Run("tank setVehicleArmor nan; tank setVehicleArmor inf");
  EXPECT_NEAR(tank_->GetDamage(), 0.4f, 1e-6f);
  Run("tank limitSpeed 36");
  // 36 km/h divided by 3.6 is 10 m/s.
  EXPECT_NEAR(tank_->LimitSpeed(), 10.0f, 1e-5f) << "km/h to m/s";
  Run("tank limitSpeed nan; tank limitSpeed inf");
  EXPECT_NEAR(tank_->LimitSpeed(), 10.0f, 1e-5f);
  Run("tank allowCrewInImmobile true");
  EXPECT_TRUE(tank_->allowCrewInImmobile);

  ClientNetwork client;
  // On a client the command must fail before it writes, so the flag set above is still true once
  // the server's network is back.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  EXPECT_EQ(Text("tank allowCrewInImmobile false"), ErrorOf(EvalAccess));
  InstallWorldNetwork(previous);
  EXPECT_TRUE(tank_->allowCrewInImmobile);
}

}  // namespace
}  // namespace crew_commands_test
}  // namespace vorn::test

namespace vorn::test {
namespace crew_commands_test {
namespace {

TEST_F(CrewCommandsTest, ACarsFluidsAndChargeAreSharesAndTheirSettersAnswerTheChangeMade) {
  const Ref<Transport> made = Make("Car");
  ASSERT_TRUE(made && made->IsKindOf(NetworkObjectKind::TankOrCar));
  // The cast relies on the kind check just above, which ends the test if the object is no
  // TankOrCar.
  auto& car = static_cast<TankOrCar&>(*made);
  Set("car", &car);
  // The state holds amounts while the commands speak in shares of the class's capacity: 1 of 5
  // units of oil reads as 0.2. A coolant capacity of 0 reads as full, an electric capacity of 0 as
  // empty.
  car.LandState().oil = 1.0f;
  car.LandState().brakeFluid = 0.5f;
  car.LandState().electricCapacity = 0.0f;
  car.LandState().electricPower = 0.0f;
  // Setters clamp the share to 0..1 and answer the change in units. From 1 unit, setOil 2 fills to
  // 5 and answers 4, then -1 empties it and answers -5. With a capacity of 10, setElectricPower
  // 0.5 adds 5, and 2 adds the other 5. Numbers that are not finite change nothing, and the tank,
  // which is no TankOrCar, answers 0.
  Expect({
      {"oil car", "0.2"},
      {"brakeFluid car", "0.5"},
      {"coolant car", "1"},
      {"electricPower car", "0"},
      {"oil tank", "0"},
      {"oil a", "0"},
      {"car setOil 2", "4"},
      {"oil car", "1"},
      {"car setOil -1", "-5"},
      {"car setOil nan", "0"},
      {"car setOil inf", "0"},
      {"car setElectricPower nan", "0"},
      {"car setBrakeFluid 1", "0.5"},
      {"tank setOil 1", "0"},
      {"car setElectricCapacity -3; electricCapacity car", "0"},
      {"car setElectricCapacity 10; electricCapacity car", "10"},
      {"car setElectricPower 0.5", "5"},
      {"electricPower car", "0.5"},
      {"car setElectricPower 2", "5"},
      {"alternatorEngaged car", "false"},
      {"car engageAlternator true; alternatorEngaged car", "true"},
      {"alternatorEngaged tank", "false"},
  });
  // Written straight into the state because the script's setter turns a negative capacity into 0,
  // as the cases above show.
  car.LandState().electricCapacity = -1.0f;
  EXPECT_EQ(Text("electricPower car"), "1") << "a negative capacity reads as full";

  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  EXPECT_EQ(Text("car engageAlternator false"), ErrorOf(EvalAccess));
  InstallWorldNetwork(previous);
  EXPECT_TRUE(car.AlternatorOn());
  car.SetDamage(1.0f, true);
  EXPECT_EQ(Text("car setOil 0"), "0") << "a destroyed car keeps its fluids";
  // "car" is not among the names the fixture's destructor clears, and this vehicle is not one
  // whose crew it empties, so the test does both itself.
  Interpreter::State().VarSet("car", GameValue(), false, false, &DefaultNamespace());
  car.CleanUpCrew();
}

}  // namespace
}  // namespace crew_commands_test
}  // namespace vorn::test
