// The step every crewed vehicle shares: the driver turns in and out at
// one unit a second with its move set on the way, and the control step
// gives the players' input to the controls only where the server steps
// that player's input, with gunners holding a weapon left alone; every
// way a cargo seat fills or empties reaches both steps, and a position's
// weapon is stepped with its vehicle.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "entities/entity_activity.h"
#include "entities/weapons_state.h"
#include "objects/object_network.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

namespace {

// A vehicle that writes down what its step asks of its controls.
class ControlsTransport final : public Transport {
 public:
  using Transport::Transport;
  void ApplyDriverInput(Person&, float) override { calls.emplace_back("input"); }
  void ResetDriverControls(Person&, float) override { calls.emplace_back("reset"); }
  void SetRemoteDriverControls(float) override { calls.emplace_back("remote"); }
  void AimTurretByInput(const TurretContextEx&, float) override { calls.emplace_back("aim"); }
  void LookAroundCargo(Person&, float) override { ++cargoLooks; }
  std::vector<std::string> calls;
  int cargoLooks = 0;
};

class ControlsTransportType final : public TransportType {
 public:
  using TransportType::TransportType;
  Object* CreateEntity(bool flag) override { return new ControlsTransport(this, flag); }
};

// Every person has a unit; a person with a player id is a player's.
class StepBrains final : public CrewBrains {
 public:
  StepBrains() : previous_(InstallCrewBrains(this)) {}
  ~StepBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
  UnitLifeState LifeState(const Person& person) override {
    return person.IsDead() ? UnitLifeState::Dead : UnitLifeState::Alive;
  }

 private:
  CrewBrains* previous_;
};

// The moves the persons are switched to.
class StepCrew final : public CrewPerson {
 public:
  StepCrew() : previous_(InstallCrewPerson(this)) {}
  ~StepCrew() override { InstallCrewPerson(previous_); }
  void SwitchAction(Person&, const RString& action) override { actions.emplace_back(action.CStr()); }
  void SimulateAsCrew(Person&, float, int32_t, float) override { ++riders; }
  std::vector<std::string> actions;
  int riders = 0;

 private:
  CrewPerson* previous_;
};

class StepWorld final : public VehicleWorld {
 public:
  StepWorld() : previous_(InstallVehicleWorld(this)) {}
  ~StepWorld() override { InstallVehicleWorld(previous_); }
  bool PlayerSuspended() const override { return suspended; }
  bool suspended = false;

 private:
  VehicleWorld* previous_;
};

class StepNetwork final : public ObjectNetwork {
 public:
  StepNetwork() { InstallObjectNetwork(this); }
  ~StepNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

class ArmedTurrets final : public WeaponItems {
 public:
  ArmedTurrets() { InstallWeaponItems(this); }
  ~ArmedTurrets() override { InstallWeaponItems(nullptr); }
  bool HasAnyWeapon(const WeaponsState&) const override { return armed; }
  bool armed = false;
};

// An item that counts its steps.
class SteppedItem final : public EntityAI {
 public:
  explicit SteppedItem(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  void Simulate(float, int32_t) override { ++steps; }
  int steps = 0;
};

// An activity that counts its steps and stays.
class CountedActivity final : public EntityActivity {
 public:
  bool Simulate(Entity&, float, int32_t) override {
    ++steps;
    return true;
  }
  int steps = 0;
};

constexpr int32_t kDriverPlayer = 4;

class TransportSimulateTest : public vehicles_test::VehicleTest {
 protected:
  TransportSimulateTest() {
    VehicleTypeClasses().Register("testtransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new ControlsTransportType(entry));
    });
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 1; driverAction = \"ManActSit\";"
        "   driverInAction = \"ManActSitIn\"; class Turrets { class Main : TurretBase {}; }; };"
        " class Van : VehicleBase { scope = 2; transportSoldier = 2; };");
    const Ref<Transport> made = MakeVehicle("Car");
    car_ = Ref<ControlsTransport>(static_cast<ControlsTransport*>(made.Get()));
  }
  ~TransportSimulateTest() override {
    if (car_) car_->CleanUpCrew();
  }

  Ref<Person> SeatPlayerDriver() {
    Ref<Person> driver = MakePerson();
    driver->SetRemotePlayer(kDriverPlayer);
    EXPECT_TRUE(car_->GetInDriver(*driver));
    crew_.actions.clear();
    return driver;
  }

  StepBrains brains_;
  StepCrew crew_;
  StepWorld world_;
  StepNetwork network_;
  Ref<ControlsTransport> car_;
};

TEST_F(TransportSimulateTest, TheDriverTurnsInAtOneUnitASecondWithItsMoveSetOnTheWay) {
  ASSERT_TRUE(car_);
  const Ref<Person> driver = SeatPlayerDriver();
  car_->TransportState().driverHidden = 1.0f;
  car_->driverHiddenWanted = 0.0f;
  std::vector<float> hidden;
  for (int step = 0; step < 5; ++step) {
    car_->Simulate(0.25f, 1);
    hidden.push_back(car_->TransportState().driverHidden);
  }
  EXPECT_EQ(hidden, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(crew_.actions, (std::vector<std::string>{"SitIn", "SitIn", "SitIn", "Sit"}))
      << "set on every step that moved, and not once it rests";
  EXPECT_EQ(crew_.riders, 5) << "the driver rides along every step";
}

TEST_F(TransportSimulateTest, AVehicleWithoutADriverStillMovesTheHidingAndStepsItsCargo) {
  ASSERT_TRUE(car_);
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(car_->GetInCargo(*rider, 0));
  crew_.actions.clear();
  car_->driverHiddenWanted = 1.0f;
  car_->Simulate(0.4f, 0);
  EXPECT_FLOAT_EQ(car_->TransportState().driverHidden, 0.4f);
  EXPECT_TRUE(crew_.actions.empty()) << "no driver to switch";
  EXPECT_EQ(crew_.riders, 1);
  EXPECT_TRUE(car_->TransportState().blendFlag) << "no driver, no limbs placed";
}

TEST_F(TransportSimulateTest, OnTheServerAPlayerDrivenVehicleIsControlledInItsInputStepsOnly) {
  ASSERT_TRUE(car_);
  const Ref<Person> driver = SeatPlayerDriver();
  car_->SimulateAI(0.1f, 0);
  car_->SimulateAI(0.1f, 2);
  EXPECT_TRUE(car_->calls.empty()) << "the World's own steps leave it to the player's input";
  car_->SimulateAI(0.1f, 5);
  EXPECT_EQ(car_->calls, (std::vector<std::string>{"input"}));

  car_->calls.clear();
  world_.suspended = true;
  car_->SimulateAI(0.1f, 5);
  EXPECT_EQ(car_->calls, (std::vector<std::string>{"reset"})) << "a suspended player may not drive";

  car_->calls.clear();
  world_.suspended = false;
  driver->SetDamage(1.0f, true);
  car_->SimulateAI(0.1f, 5);
  EXPECT_TRUE(car_->calls.empty()) << "a dead driver takes no control branch";
}

TEST_F(TransportSimulateTest, AClientsCopyOfAnotherMachinesDriverKeepsItsRemoteControls) {
  ASSERT_TRUE(car_);
  network_.server = false;
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(car_->GetInDriver(*driver));
  driver->SetLocal(false);
  car_->SimulateAI(0.1f, 0);
  EXPECT_EQ(car_->calls, (std::vector<std::string>{"remote"}));
}

TEST_F(TransportSimulateTest, ACopilotHoldsTheControlsBeforeTheLivingDriver) {
  ASSERT_TRUE(car_);
  const Ref<Person> driver = SeatPlayerDriver();
  const Ref<Person> copilot = MakePerson();
  ASSERT_TRUE(car_->GetInCargo(*copilot, 0));
  car_->SetCopilot(copilot.Get());
  ASSERT_EQ(car_->Copilot(), copilot.Get());
  car_->SimulateAI(0.1f, 5);
  EXPECT_TRUE(car_->calls.empty()) << "an AI copilot drives by its own brain, the player driver not at all";
  copilot->SetRemotePlayer(kDriverPlayer + 1);
  car_->SimulateAI(0.1f, 5);
  EXPECT_EQ(car_->calls, (std::vector<std::string>{"input"}));
}

TEST_F(TransportSimulateTest, AGunnerHoldingAWeaponGetsNoGunnerStep) {
  ASSERT_TRUE(car_);
  ArmedTurrets items;
  const Ref<Person> gunner = MakePerson();
  gunner->SetRemotePlayer(kDriverPlayer);
  ASSERT_TRUE(car_->GetInTurret(car_->GetTurret(0), *gunner));
  car_->SimulateAI(0.1f, 0);
  EXPECT_EQ(car_->calls, (std::vector<std::string>{"aim"})) << "no driver: every AI step runs";
  car_->calls.clear();
  items.armed = true;
  car_->SimulateAI(0.1f, 0);
  EXPECT_TRUE(car_->calls.empty());
}

// The steps read a kept count of seated cargo, not the seats: a way of
// filling or emptying a seat that missed the count would leave its rider
// unstepped, or step a seat nobody sits on.
TEST_F(TransportSimulateTest, EveryWayASeatFillsOrEmptiesReachesBothSteps) {
  const Ref<Transport> made = MakeVehicle("Van");
  ASSERT_TRUE(made);
  auto& van = static_cast<ControlsTransport&>(*made);
  const Ref<Person> first = MakePerson();
  const Ref<Person> second = MakePerson();
  const Ref<Person> fallen = MakePerson();
  for (Person* person : {first.Get(), second.Get(), fallen.Get()}) person->SetRemotePlayer(kDriverPlayer);
  struct Case {
    const char* change;
    std::function<void()> apply;
    int32_t cargo;
    bool driver;
  };
  const std::vector<Case> cases = {
      {"parked empty", [] {}, 0, false},
      {"one gets in", [&] { ASSERT_TRUE(van.GetInCargo(*first, 0)); }, 1, false},
      {"a second gets in", [&] { ASSERT_TRUE(van.GetInCargo(*second, 1)); }, 2, false},
      {"one moves to drive", [&] { ASSERT_TRUE(van.ChangePosition(kActionMoveToDriver, *first)); }, 1, true},
      {"and back to a seat", [&] { ASSERT_TRUE(van.ChangePosition(kActionMoveToCargo, *first, 0)); }, 2, false},
      {"one gets out", [&] { van.GetOutCargo(*second, kIdentityMatrix4, false); }, 1, false},
      {"a fallen rider", [&] {
         ASSERT_TRUE(van.GetInCargo(*fallen, 1));
         fallen->SetDamage(1.0f, true);
       }, 2, false},
      {"whose seat is taken", [&] { ASSERT_TRUE(van.GetInCargo(*second, 1)); }, 2, false},
      {"the crew let go", [&] { van.CleanUpCrew(); }, 0, false},
  };
  for (const Case& c : cases) {
    c.apply();
    int32_t seated = 0;
    for (int32_t seat = 0; seat < van.CargoSeatCount(); ++seat) seated += van.CargoItem(seat).man ? 1 : 0;
    EXPECT_EQ(seated, c.cargo) << c.change;
    EXPECT_EQ(van.GetCargoCount(), c.cargo) << c.change;
    crew_.riders = 0;
    van.cargoLooks = 0;
    van.Simulate(0.1f, 1);
    EXPECT_EQ(crew_.riders, c.cargo + (c.driver ? 1 : 0)) << c.change;
    // Every seated rider here is a player's, and looks around.
    van.SimulateAI(0.1f, 5);
    EXPECT_EQ(van.cargoLooks, c.cargo) << c.change;
  }
}

TEST_F(TransportSimulateTest, AWeaponOfTheDriverPositionIsSteppedWithAVehicleWithoutTurrets) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  ASSERT_EQ(van->TurretCount(), 0);
  const Ref<SteppedItem> gun(new SteppedItem(PlainType("ItemBase")));
  ASSERT_EQ(gun->steps, 0);
  ASSERT_TRUE(van->DriverItems().AddWeapon(*van, *gun));
  van->Simulate(0.1f, 0);
  van->Simulate(0.1f, 0);
  EXPECT_EQ(gun->steps, 2);
  van->DriverItems().RemoveAllWeapons();
}

// A parked, empty vehicle skips most of its step; whatever it still had
// to do must come out as the whole step makes it. The whole step is forced
// on the twin by a camera on another object, which changes nothing else
// for a vehicle that no unit of the camera's drives.
struct ParkedWork {
  const char* what;
  std::function<void(Transport&)> set;
  // What the steps made of it; the same for both, and not as it was set.
  std::function<float(const Transport&)> read;
};

TEST_F(TransportSimulateTest, AParkedEmptyVehicleStepsAsTheWholeStepWould) {
  const std::vector<ParkedWork> cases = {
      {"the hiding moving", [](Transport& v) { v.driverHiddenWanted = 1.0f; },
       [](const Transport& v) { return v.TransportState().driverHidden; }},
      {"fire fading",
       [](Transport& v) {
         v.audibleFire = 1.0f;
         v.visibleFire = 1.0f;
         v.visibleFireTime = 0.15f;
       },
       [](const Transport& v) { return v.audibleFire + v.visibleFire; }},
      {"a smoothed value off its target", [](Transport& v) { v.SetSmoothedTarget(1.0f); },
       [](const Transport& v) { return v.SmoothedValue(); }},
      {"an activity",
       [](Transport& v) { ASSERT_TRUE(v.AddActivity(Ref<EntityActivity>(new CountedActivity))); },
       [](const Transport& v) {
         return static_cast<float>(static_cast<CountedActivity*>(v.GetActivity(0))->steps);
       }},
  };
  const Ref<EntityAI> elsewhere = MakeItem();
  for (const ParkedWork& c : cases) {
    const Ref<Transport> parked = MakeVehicle("Van");
    const Ref<Transport> whole = MakeVehicle("Van");
    ASSERT_TRUE(parked && whole);
    c.set(*parked);
    c.set(*whole);
    const float before = c.read(*parked);
    for (int step = 0; step < 3; ++step) {
      entities_test::EntityTest::world_.camera = nullptr;
      parked->SimulateAI(0.1f, 0);
      parked->Simulate(0.1f, 0);
      entities_test::EntityTest::world_.camera = elsewhere.Get();
      whole->SimulateAI(0.1f, 0);
      whole->Simulate(0.1f, 0);
      EXPECT_EQ(c.read(*parked), c.read(*whole)) << c.what << " at step " << step;
    }
    entities_test::EntityTest::world_.camera = nullptr;
    EXPECT_NE(c.read(*parked), before) << c.what << ": the work was done";
  }
}

// A hiding that reached its wanted value is not read again until the
// wanted value changes or the hiding is written: each writer must set it
// moving again, by the whole step's pace.
TEST_F(TransportSimulateTest, ASettledHidingMovesAgainAfterEachWriter) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(Transport&)> write;
    float afterThreeSteps;
  };
  const Case cases[] = {
      {"the wanted value raised", [](Transport& v) { v.driverHiddenWanted = 1.0f; }, 0.3f},
      {"the wanted value no number, then raised",
       [](Transport& v) {
         v.driverHiddenWanted = kNaN;
         v.Simulate(0.1f, 0);
         v.driverHiddenWanted = 0.5f;
       },
       0.3f},
      {"the hiding written from outside",
       [](Transport& v) {
         v.TransportState().driverHidden = 0.5f;
         v.ForgetSettledHiding();
       },
       0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<Transport> van = MakeVehicle("Van");
    ASSERT_TRUE(van);
    van->driverHiddenWanted = 0.0f;
    van->TransportState().driverHidden = 0.0f;
    for (int step = 0; step < 3; ++step) van->Simulate(0.1f, 0);
    c.write(*van);
    for (int step = 0; step < 3; ++step) van->Simulate(0.1f, 0);
    EXPECT_NEAR(van->TransportState().driverHidden, c.afterThreeSteps, 1e-5f);
    // And it stops at the wanted value, then stays.
    for (int step = 0; step < 10; ++step) van->Simulate(0.1f, 0);
    EXPECT_EQ(van->TransportState().driverHidden, van->driverHiddenWanted);
  }
}

}  // namespace
