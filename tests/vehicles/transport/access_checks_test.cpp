// Whether a person can take a crew position now (the vehicle enterable,
// the position free or held by the dead, unlocked, the person knowing its
// move), which cargo seat it would get, who sits inside or hidden, and how
// the vehicle muffles sounds for listeners inside and outside.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace {

// Persons who know every move but one.
class MoveKnowingPerson final : public CrewPerson {
 public:
  // Installing returns the person layer that was there before, and the destructor puts it back, so
  // the replacement lasts exactly as long as this object.
  MoveKnowingPerson() : previous_(InstallCrewPerson(this)) {}
  ~MoveKnowingPerson() override { InstallCrewPerson(previous_); }
  bool KnowsMove(const Person&, const RString& move) const override { return move != unknown; }
  // The default matches the third cargoAction of the Truck, so seat 2 is refused to everybody
  // unless a test names another move here.
  RString unknown{"nobodyKnows"};

 private:
  CrewPerson* previous_;
};

class AccessChecksTest : public vehicles_test::VehicleTest {
 protected:
  // Each class differs in what one test needs. Truck's turret is the primary gunner's and Bike has
  // no driver, while the turrets of Tank and Apc are the observer's. Bunker and OpenBunker have
  // the same turret and differ only in hideProxyInCombat, which isolates that key's effect.
  AccessChecksTest() {
    UseVehicles(
        " class Truck : VehicleBase { scope = 2; transportSoldier = 3;"
        "   cargoAction[] = {\"SitA\", \"SitB\", \"nobodyKnows\"};"
        "   class Turrets { class Main : TurretBase { primaryGunner = 1; }; }; };"
        " class Bike : VehicleBase { scope = 2; hasDriver = 0; transportSoldier = 1; };"
        " class Tank : VehicleBase { scope = 2; hideProxyInCombat = 1; occludeSoundsWhenIn = 0.2;"
        "   obstructSoundsWhenIn = 0.9; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; primaryObserver = 1; }; }; };"
        " class Apc : VehicleBase { scope = 2; hideProxyInCombat = 1;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; primaryObserver = 1;"
        "     gunnerOpticsShowCursor = 1; }; }; };"
        " class Bunker : VehicleBase { scope = 2; hideProxyInCombat = 1;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; inGunnerMayFire = 0; }; }; };"
        " class OpenBunker : VehicleBase { scope = 2; hideProxyInCombat = 0;"
        "   class Turrets { class Main : TurretBase { canHideGunner = 1; inGunnerMayFire = 0; }; }; };");
  }

  // Full damage of 1.0 is what kills a person here, and the tests below wreck a vehicle with the
  // same call.
  Ref<Person> DeadPerson() {
    Ref<Person> person = MakePerson();
    person->SetDamage(1.0f, true);
    return person;
  }

  MoveKnowingPerson moves_;
};

TEST_F(AccessChecksTest, TheCargoSeatIsTheWantedOneWhenFreeElseTheFirstEmptyElseOneOfTheDead) {
  struct SeatCase {
    const char* what;
    // The index is the seat number. Each list needs three entries, because the loop below reads
    // one for each of the Truck's transportSoldier = 3 seats.
    std::vector<const char*> seats;  // "empty", "dead", "alive", "locked"
    int32_t wanted;
    int32_t answer;
  };
  // The order of choice is the wanted seat if empty or held by the dead, then the first empty one,
  // then one of the dead, then -1. With {"dead", "empty", "alive"} and no wish, seat 0 is passed
  // over for the empty seat 1. In the last case only seat 2 is empty, but its move is
  // "nobodyKnows", so the answer is -1.
  const SeatCase cases[] = {
      {"the wanted seat though an earlier one is empty", {"empty", "empty", "empty"}, 1, 1},
      {"the wanted seat held by the dead", {"empty", "dead", "empty"}, 1, 1},
      {"an empty seat before one of the dead", {"dead", "empty", "alive"}, -1, 1},
      {"the dead when nothing is empty", {"alive", "dead", "alive"}, -1, 1},
      {"a wanted seat taken gives the first empty", {"alive", "empty", "empty"}, 0, 1},
      {"a wanted seat out of range gives the first empty", {"alive", "empty", "empty"}, 9, 1},
      {"locked seats even when empty", {"locked", "locked", "locked"}, 0, -1},
      {"every seat taken", {"alive", "alive", "alive"}, -1, -1},
      {"a seat whose move the person does not know", {"alive", "alive", "empty"}, 2, -1},
  };
  for (const SeatCase& seatCase : cases) {
    SCOPED_TRACE(seatCase.what);
    // A new truck for each case keeps locks and occupants from carrying over into the next one.
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    // Holds a reference to each seated person, so the raw pointers given to the truck stay valid
    // until the crew is cleaned up.
    std::vector<Ref<Person>> riders;
    for (int32_t i = 0; i < truck->CargoSeatCount(); ++i) {
      // Held as a std::string so that == compares the text; two const char pointers would be
      // compared by address.
      const std::string kind = seatCase.seats[i];
      if (kind == "locked") truck->SetCargoLocked(i, true);
      if (kind == "dead" || kind == "alive") {
        riders.push_back(kind == "dead" ? DeadPerson() : MakePerson());
        truck->SetCargoOccupant(i, riders.back().Get());
      }
    }
    const Ref<Person> person = MakePerson();
    EXPECT_EQ(truck->CanGetInCargo(*person, seatCase.wanted), seatCase.answer);
    truck->CleanUpCrew();
  }
}

TEST_F(AccessChecksTest, PositionsAreOfferedOnlyFreeUnlockedAndInAnEnterableVehicle) {
  const Ref<Person> person = MakePerson();
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  EXPECT_TRUE(truck->CanGetInDriver(*person));
  // The primary gunner's place is the turret marked primaryGunner = 1. The Truck marks none as
  // primaryObserver, hence the refusal for the observer.
  EXPECT_TRUE(truck->CanGetInPrimaryGunner(*person));
  EXPECT_FALSE(truck->CanGetInObserver(*person)) << "no observer turret";

  const Ref<Person> dead = DeadPerson();
  truck->SetDriver(dead.Get());
  EXPECT_TRUE(truck->CanGetInDriver(*person)) << "the dead free their position";
  const Ref<Person> driver = MakePerson();
  truck->SetDriver(driver.Get());
  EXPECT_FALSE(truck->CanGetInDriver(*person));
  // The seat is emptied before it is locked, so the refusal that follows can only come from the
  // lock.
  truck->SetDriver(nullptr);
  truck->driverLocked = true;
  EXPECT_FALSE(truck->CanGetInDriver(*person));
  truck->driverLocked = false;

  Turret& main = truck->GetTurret(0);
  main.locked = true;
  EXPECT_FALSE(truck->CanGetInTurret(main, *person));
  // The primary gunner's place is this same turret, so one lock closes it by either route.
  EXPECT_FALSE(truck->CanGetInPrimaryGunner(*person));
  main.locked = false;
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(truck->GetInTurret(main, *gunner));
  EXPECT_FALSE(truck->CanGetInTurret(main, *person));

  // The driver's seat is empty and unlocked at this point, which leaves the unknown move as the
  // only reason for refusal.
  moves_.unknown = truck->Type().driverAction;
  EXPECT_FALSE(truck->CanGetInDriver(*person)) << "the person must know the seat's move";
  moves_.unknown = main.Type().gunnerAction;
  // The gunner has to leave first, or the turret would be refused as taken and the check of the
  // move would prove nothing.
  truck->GetOutTurret(TurretContext{&main, &main.Type(), gunner.Get(), nullptr}, kIdentityMatrix4, false);
  EXPECT_FALSE(truck->CanGetInTurret(main, *person));
  // With the turret's move known again the same empty turret is offered, which confirms that the
  // move alone had closed it.
  moves_.unknown = "nobodyKnows";
  EXPECT_TRUE(truck->CanGetInTurret(main, *person));

  // Everything tried below was on offer just before, apart from the cargo seats, which were never
  // taken or locked. Only the damage can explain the refusals.
  truck->SetDamage(1.0f, true);
  EXPECT_FALSE(truck->CanGetInDriver(*person)) << "a wreck is entered nowhere";
  EXPECT_FALSE(truck->CanGetInTurret(main, *person));
  EXPECT_EQ(truck->CanGetInCargo(*person, -1), -1);
  EXPECT_FALSE(truck->CanGetInAnywhere(*person));
  truck->CleanUpCrew();

  const Ref<Transport> bike = MakeVehicle("Bike");
  ASSERT_TRUE(bike);
  EXPECT_FALSE(bike->CanGetInDriver(*person)) << "a type without a driver never offers the seat";
  EXPECT_TRUE(bike->CanGetInAnywhere(*person)) << "its cargo seat";
  const Ref<Person> rider = MakePerson();
  // The Bike has no driver and a single cargo seat, so filling that seat leaves nowhere to get in.
  bike->SetCargoOccupant(0, rider.Get());
  EXPECT_FALSE(bike->CanGetInAnywhere(*person));
  bike->CleanUpCrew();
}

TEST_F(AccessChecksTest, AnyFreeTurretLetsAPersonInAnywhere) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  const Ref<Person> person = MakePerson();
  // With the driver's seat and every cargo seat locked, the turret is the only place left, so
  // CanGetInAnywhere must be looking at turrets too.
  truck->driverLocked = true;
  for (int32_t i = 0; i < truck->CargoSeatCount(); ++i) truck->SetCargoLocked(i, true);
  EXPECT_TRUE(truck->CanGetInAnywhere(*person)) << "the turret";
  truck->GetTurret(0).locked = true;
  EXPECT_FALSE(truck->CanGetInAnywhere(*person));
}

TEST_F(AccessChecksTest, HiddenAndInsideFollowTheHidingOfEachPosition) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(tank);
  ASSERT_TRUE(truck);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  const Ref<Person> walker = MakePerson();
  const Ref<Person> truckDriver = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*driver));
  ASSERT_TRUE(tank->GetInTurret(tank->GetTurret(0), *gunner));
  ASSERT_TRUE(tank->GetInCargo(*rider, 0));
  ASSERT_TRUE(truck->GetInDriver(*truckDriver));
  // The hidden values are written straight into the visual state, so no simulation has to run. 1
  // is fully turned in, and the low values used below, 0.1 and 0.05, count as turned out.
  TransportVisualState& state = tank->TransportState();
  TurretVisualState& turret = state.Turret(0);

  state.driverHidden = 1.0f;
  turret.crewHidden = 1.0f;
  EXPECT_TRUE(tank->IsPersonInside(*driver));
  EXPECT_TRUE(tank->IsPersonInside(*gunner));
  EXPECT_TRUE(tank->IsPersonHidden(state, *driver));
  EXPECT_TRUE(tank->IsPersonHidden(state, *gunner));
  state.driverHidden = 0.1f;
  turret.crewHidden = 0.05f;
  EXPECT_FALSE(tank->IsPersonInside(*driver)) << "turned out";
  EXPECT_FALSE(tank->IsPersonInside(*gunner));
  EXPECT_FALSE(tank->IsPersonHidden(state, *driver));
  EXPECT_FALSE(tank->IsPersonHidden(state, *gunner));
  // A cargo rider stays inside although the driver and gunner are turned out, so neither of their
  // hidden values decides for him.
  EXPECT_TRUE(tank->IsPersonInside(*rider)) << "cargo sits in the vehicle";
  EXPECT_FALSE(tank->IsPersonInside(*walker));
  EXPECT_FALSE(tank->IsPersonInside(*truckDriver)) << "in another vehicle";
  EXPECT_TRUE(truck->IsPersonInside(*truckDriver)) << "a vehicle that hides nobody holds its driver inside";
  // The observer is whoever sits in the turret marked primaryObserver. The Tank's gunner does,
  // while the Truck has no such turret and answers null.
  EXPECT_EQ(tank->GetObserverPerson(), gunner.Get());
  EXPECT_EQ(truck->GetObserverPerson(), nullptr);
  tank->CleanUpCrew();
  truck->CleanUpCrew();
}

TEST_F(AccessChecksTest, SoundsAreMuffledForListenersInsideOrOutsideByKind) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> hidden = MakePerson();
  const Ref<Person> walker = MakePerson();
  ASSERT_TRUE(tank->GetInDriver(*hidden));
  // Turned in, the driver counts as a listener inside the hull, while the walker has no place in
  // the vehicle.
  tank->TransportState().driverHidden = 1.0f;
  struct SoundCase {
    const char* what;
    const Entity* listener;
    int32_t kind;
    float occlusion;
    float obstruction;
  };
  // The Tank's own values are 0.2 for occlusion and 0.9 for obstruction. Kind 0 is muffled for a
  // listener inside and kind 1 for one outside; the opposite pairs stay at 1. For kind 2 heard
  // inside, the 0.2 is raised to 0.5 while the obstruction remains 0.9. A null listener gets the
  // same result as the hidden driver.
  const SoundCase cases[] = {
      {"a sound through the hull to one inside", hidden.Get(), 0, 0.2f, 0.9f},
      {"the vehicle's own outside sound, at most halved", hidden.Get(), 2, 0.5f, 0.9f},
      {"an outside kind to one inside", hidden.Get(), 1, 1.0f, 1.0f},
      {"an outside kind to one outside", walker.Get(), 1, 0.2f, 0.9f},
      {"an inside kind to one outside", walker.Get(), 0, 1.0f, 1.0f},
      {"no entity listens from inside", nullptr, 0, 0.2f, 0.9f},
  };
  for (const SoundCase& soundCase : cases) {
    SCOPED_TRACE(soundCase.what);
    // Both factors start at 1, so a result of 1 means that the sound was left unmuffled.
    float occlusion = 1.0f;
    float obstruction = 1.0f;
    tank->ApplySoundOcclusion(soundCase.listener, occlusion, obstruction, soundCase.kind);
    EXPECT_FLOAT_EQ(occlusion, soundCase.occlusion);
    EXPECT_FLOAT_EQ(obstruction, soundCase.obstruction);
  }
  tank->CleanUpCrew();
}

// Units by the person's own death; the weapons layer says whether a
// position is armed.
class FiringBrains final : public CrewBrains {
 public:
  FiringBrains() : previous_(InstallCrewBrains(this)) {}
  ~FiringBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  UnitLifeState LifeState(const Person& person) override {
    // Read from the person at each call, so killing the gunner in the middle of a test changes the
    // answer without telling this object.
    return person.IsDead() ? UnitLifeState::Dead : UnitLifeState::Alive;
  }

 private:
  CrewBrains* previous_;
};

// Ignores the weapons state it is given: one flag arms or disarms every position at once, so no
// real weapon has to be loaded.
class ArmedItems final : public WeaponItems {
 public:
  bool HasAnyWeapon(const WeaponsState&) const override { return armed; }
  bool armed = false;
};

TEST_F(AccessChecksTest, APositionFiresWithALivingUnitAWeaponAndAnEnterableVehicle) {
  FiringBrains brains;
  ArmedItems items;
  // Unlike the brains, this object does not install itself, so the test also takes it out by hand
  // at the end, while it still exists.
  InstallWeaponItems(&items);
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  Turret& main = truck->GetTurret(0);
  TurretContext context;
  ASSERT_TRUE(truck->FindTurretContext(main, context));
  EXPECT_FALSE(truck->CanFire(context)) << "nobody aboard";
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(truck->GetInTurret(main, *gunner));
  // The context is fetched again because the first one was filled while the turret was empty and
  // does not name the new gunner.
  ASSERT_TRUE(truck->FindTurretContext(main, context));
  EXPECT_FALSE(truck->CanFire(context)) << "no weapon";
  items.armed = true;
  EXPECT_TRUE(truck->CanFire(context));
  EXPECT_TRUE(truck->CanAnyTurretFire());
  EXPECT_TRUE(truck->HasGunnerUnit(context));
  // The context is not fetched again from here on. It still names the gunner, and CanFire must
  // notice his death, and later the driver's arrival, by itself.
  gunner->SetDamage(1.0f, true);
  EXPECT_FALSE(truck->CanFire(context)) << "a dead gunner and nobody else";
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(truck->GetInDriver(*driver));
  // The context is still that of the turret with the dead gunner, so a living unit elsewhere in
  // the crew is enough to fire it.
  EXPECT_TRUE(truck->CanFire(context)) << "the driver's unit stands in";
  truck->SetDamage(1.0f, true);
  EXPECT_FALSE(truck->CanFire(context)) << "a wreck fires nothing";
  EXPECT_FALSE(truck->CanAnyTurretFire());
  InstallWeaponItems(nullptr);
  truck->CleanUpCrew();
}

// Units as before, with the driver's unit controlling the vehicle when
// asked to.
class ControllingBrains final : public CrewBrains {
 public:
  ControllingBrains() : previous_(InstallCrewBrains(this)) {}
  ~ControllingBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  // Compared by address, so the default null matches nobody and no person controls the vehicle
  // until a test names one.
  bool HasVehicleControl(const Person& person) override { return &person == controlling; }
  const Person* controlling = nullptr;

 private:
  CrewBrains* previous_;
};

TEST_F(AccessChecksTest, AWeaponIsControlledByItsGunnerTurnedInAndNotByTheDriverUnderACommander) {
  ControllingBrains brains;
  const Ref<Transport> apc = MakeVehicle("Apc");
  ASSERT_TRUE(apc);
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(apc->GetInTurret(apc->GetTurret(0), *gunner));
  ASSERT_TRUE(apc->GetInDriver(*driver));
  // The Apc's only turret of its own is the observer's, so its gunner is both commander and
  // observer. The driver's refusal below depends on this, so it is established first.
  ASSERT_EQ(apc->GetCommanderBrain(), gunner.Get());
  ASSERT_EQ(apc->GetObservingBrain(), gunner.Get());
  TurretContext context;
  ASSERT_TRUE(apc->FindTurretContext(apc->GetTurret(0), context));
  // A reference into the vehicle's visual state: each case writes its value here and
  // CanControlWeapon sees it without a new context.
  float& hidden = apc->TransportState().Turret(0).crewHidden;

  struct ControlCase {
    const char* what;
    float hidden;
    bool driverControls;
    const Person* person;
    // Kind 0 asks about firing and kind 1 about showing the cursor.
    int32_t useKind;
    bool answer;
  };
  // Rows one and four differ only in the driver controlling the vehicle, which turns the gunner's
  // true into false. Row five keeps that control but asks for the cursor, which stays. The last
  // row shows that 0.3 is not turned in far enough for the cursor.
  const ControlCase cases[] = {
      {"the gunner turned in fires", 1.0f, false, gunner.Get(), 0, true},
      {"the gunner turned out may not fire so", 0.1f, false, gunner.Get(), 0, false},
      {"the driver while the gunner observes and commands", 1.0f, false, driver.Get(), 0, false},
      {"nobody fires while the driver controls the vehicle", 1.0f, true, gunner.Get(), 0, false},
      {"the cursor stays while the driver controls the vehicle", 1.0f, true, gunner.Get(), 1, true},
      {"no cursor in the turned-out optics", 0.3f, false, gunner.Get(), 1, false},
  };
  for (const ControlCase& controlCase : cases) {
    SCOPED_TRACE(controlCase.what);
    hidden = controlCase.hidden;
    brains.controlling = controlCase.driverControls ? driver.Get() : nullptr;
    EXPECT_EQ(apc->CanControlWeapon(context, controlCase.person, controlCase.useKind, controlCase.person),
              controlCase.answer);
  }
  apc->CleanUpCrew();
}

TEST_F(AccessChecksTest, AHiddenGunnerFiresOnlyFromATurretThatLetsAGunnerInsideFire) {
  struct FireCase {
    const char* what;
    const char* vehicle;
    float hidden;
    bool answer;
  };
  // A turret with inGunnerMayFire = 0 refuses only when the gunner is hidden and the vehicle has
  // hideProxyInCombat = 1. Bunker at 1.0 meets both conditions; at 0.05 the first fails, and in
  // OpenBunker the second does. Tank hides its crew but does not set inGunnerMayFire to 0.
  const FireCase cases[] = {
      {"hidden in a crew-hiding vehicle whose turret forbids it", "Bunker", 1.0f, false},
      {"turned out of the same turret", "Bunker", 0.05f, true},
      {"hidden where the vehicle hides nobody in combat", "OpenBunker", 1.0f, true},
      {"hidden in a turret that lets a gunner inside fire", "Tank", 1.0f, true},
  };
  for (const FireCase& fireCase : cases) {
    SCOPED_TRACE(fireCase.what);
    const Ref<Transport> vehicle = MakeVehicle(fireCase.vehicle);
    ASSERT_TRUE(vehicle);
    const Ref<Person> gunner = MakePerson();
    const Ref<Person> driver = MakePerson();
    ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner));
    ASSERT_TRUE(vehicle->GetInDriver(*driver));
    vehicle->TransportState().Turret(0).crewHidden = fireCase.hidden;
    // The driver is fully hidden in every case, so his permission below shows that being hidden is
    // not enough to refuse a position without a turret.
    vehicle->TransportState().driverHidden = 1.0f;
    TurretContext found;
    ASSERT_TRUE(vehicle->FindTurretContext(vehicle->GetTurret(0), found));
    // MayContextFire takes the extended context, so the fields found for the turret are carried
    // over in order; the last two are filled with a null pointer and a value-initialised matrix.
    const TurretContextEx turret{found.turret, found.turretType, found.gunner, found.weapons, nullptr, Matrix3{}};
    EXPECT_EQ(vehicle->MayContextFire(turret), fireCase.answer);
    // The driver's position has no turret to forbid it.
    const TurretContextEx driverPosition{nullptr, nullptr, driver.Get(), found.weapons, nullptr, Matrix3{}};
    EXPECT_TRUE(vehicle->MayContextFire(driverPosition));
    vehicle->CleanUpCrew();
  }
}

TEST_F(AccessChecksTest, AWeaponIsUsedAndSelectedOnlyByThePositionsOwnUnit) {
  ControllingBrains brains;
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(truck->GetInTurret(truck->GetTurret(0), *gunner));
  ASSERT_TRUE(truck->GetInCargo(*rider, 0));
  TurretContext context;
  ASSERT_TRUE(truck->FindTurretContext(truck->GetTurret(0), context));
  const Ref<EntityAI> weapon = MakeItem();
  // A mode of an item that was never given to the truck. CanUseWeapon accepts it for the gunner
  // all the same: it needs a mode to be there, and whether the turret holds the weapon matters
  // only when one is selected.
  const WeaponModePtr mode(weapon.Get(), 0, 0);

  EXPECT_TRUE(truck->CanUseWeapon(context, mode, 0, gunner.Get()));
  EXPECT_FALSE(truck->CanUseWeapon(context, WeaponModePtr(), 0, gunner.Get())) << "no weapon to fire";
  EXPECT_FALSE(truck->CanUseWeapon(context, mode, 0, rider.Get())) << "a passenger";
  EXPECT_FALSE(truck->CanUseWeapon(context, mode, 0, nullptr));
  EXPECT_FALSE(truck->CanUseWeapon(context, mode, 1, gunner.Get())) << "the cursor is never the firer's";

  // The passenger selects nothing; with manual fire the primary gunner's
  // turret takes a selection from anybody, but only of its own modes.
  TurretContextEx full;
  // Besides the turret, this fills in the gunner and the weapons state, and the checks below need
  // both.
  ASSERT_TRUE(truck->FindPrimaryGunnerTurret(truck->TransportState(), full));
  ASSERT_EQ(full.gunner, gunner.Get());
  ASSERT_NE(full.weapons, nullptr);
  // The selection before any attempt, kept so that each refused one can be shown to have changed
  // nothing.
  const WeaponModePtr before = full.weapons->CurrentWeapon();
  truck->SelectWeaponMode(rider.Get(), full, mode);
  EXPECT_EQ(full.weapons->CurrentWeapon(), before);
  truck->manualFire = true;
  truck->SelectWeaponMode(rider.Get(), full, mode);
  EXPECT_EQ(full.weapons->CurrentWeapon(), before) << "a weapon the turret does not hold";
  truck->CleanUpCrew();
}

}  // namespace
