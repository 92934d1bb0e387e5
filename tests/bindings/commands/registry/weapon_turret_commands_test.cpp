// Scripts on a crewed vehicle's turrets: the weapon state and lists of a
// turret named by its path, fire requests on every turret with the muzzle,
// the seated gunner's muzzle and zeroing, a vehicle firing at a target
// through its own fire path, and the ammunition fraction of every crew
// position.

#include "bindings/commands/handlers/weapon_state_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bindings/commands/registry/armed_unit_fixture.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/recording_frame_functions.h"
#include "game/inventory/person_inventory.h"
#include "game/weapons/muzzle.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"

namespace vorn::test {
namespace weapon_turret_commands_test {
namespace {

using armed_unit_fixture::ClientNetwork;
using armed_unit_fixture::Interpreter;

// "Cannon" loads its magazine straight into the muzzle (no chamber) and
// has a ballistics computer; "Scoped" is a sight with three distances.
constexpr const char* kTurretWeapons = R"(
  class Cannon : MuzzleBase { type = 1; chamberSize = 0; ballisticsComputer = 1; magazines[] = {"SlotMag"}; };
  class Scoped : MuzzleBase { type = 1; magazines[] = {"SlotMag"};
    discreteDistance[] = {100, 300, 500}; discreteDistanceInitIndex = 2; };
)";

// A tank whose main turret (primary gunner, distances 200 / 400) carries a
// commander's turret, and a hull turret beside it.
std::string TankClasses() {
  // The nesting gives the paths used by the tests: [0] is Main, [0, 0] the Commander inside it and
  // [1] Hull. Main's initial distance index of 5 lies past its two distances on purpose, for the
  // zeroing test.
  return VehicleBaseClass("scripttransport") + kCrewClasses +
         " class Tank : VehicleBase { scope = 2; class Turrets {"
         "   class Main : TurretBase { primaryGunner = 1; discreteDistance[] = {200, 400};"
         "     discreteDistanceInitIndex = 5;"
         "     class Turrets { class Commander : TurretBase { primaryObserver = 1; commanding = 3; }; }; };"
         "   class Hull : TurretBase { commanding = 2; }; }; };"
         // No turret of the lowest commanding value ever commands.
         " class Tankette : VehicleBase { scope = 2; class Turrets {"
         "   class Rear : TurretBase { commanding = -3.40282347e38; }; }; };";
}

// A person's hands and inventory rules, while the test's person holds a
// sight.
class HandsInstalled {
 public:
  // The installed pointer leads into this object, so it must stay alive while a person's hands are
  // used. The destructor installs null and not an earlier inventory, so two of these must not
  // overlap.
  HandsInstalled() { InstallPersonHandsInventory(&hands_); }
  ~HandsInstalled() { InstallPersonHandsInventory(nullptr); }
  // A copy would take the inventory out at its own end while the first object still counts on it.
  HandsInstalled(const HandsInstalled&) = delete;
  HandsInstalled& operator=(const HandsInstalled&) = delete;

 private:
  PersonInventory hands_;
};

// Adds a tank with a crew to the armed unit of the base fixture. Tests arm a turret, seat someone
// if the command needs a gunner, and then run scripts on the variable tank.
class WeaponTurretCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  WeaponTurretCommandsTest() : ArmedUnitCommandsTest(kTurretWeapons, TankClasses()) {
    // The simulation name must be registered before NewVehicle is called, as the tank's class is
    // built on it.
    RegisterVehicleSimulation<TransportType>("scripttransport");
    Ref<Object> made(::NewVehicle("Tank", "", false, &bank_));
    // ASSERT macros cannot be used in a constructor, so a failed creation leaves tank_ null and
    // each test asserts tank_ before using it.
    EXPECT_TRUE(made && made->IsKindOf(NetworkObjectKind::Transport));
    // The static cast checks nothing itself, so the kind is tested first.
    if (made && made->IsKindOf(NetworkObjectKind::Transport)) tank_ = Ref<Transport>(static_cast<Transport*>(made.Get()));
    Set("tank", tank_.Get());
  }
  // The order runs from users to what they use: script variables, the crew in the vehicle, the
  // Refs on the persons, the tank, and the simulation last, once the fixture has let go of the
  // tank made with it.
  ~WeaponTurretCommandsTest() override {
    Interpreter::State().VarSet("tank", GameValue(), false, false, &DefaultNamespace());
    Interpreter::State().VarSet("gunner", GameValue(), false, false, &DefaultNamespace());
    // The tank is missing if its creation failed, while the rest of the teardown still has to run.
    if (tank_) tank_->CleanUpCrew();
    crew_.clear();
    tank_ = nullptr;
    UnregisterVehicleSimulation("scripttransport");
  }

  // The weapon of the class on the turret, a magazine of `rounds` loaded
  // and its mode current.
  ::Magazine& ArmTurret(Turret& turret, const char* weapon, int32_t rounds) {
    const Ref<::Weapon> gun(static_cast<::Weapon*>(Weapon(weapon)->CreateEntity(false)));
    // The slots are given before the weapon is asked for its magazine slot and before anything is
    // attached.
    gun->UseSlots(&slots_);
    EXPECT_TRUE(turret.AddWeapon(*gun));
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine("SlotMag")->CreateEntity(false)));
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    EXPECT_TRUE(gun->AddAttachment(*magazine, gun->MagazineSlotOf(0)));
    turret.SetCurrentWeapon(WeaponModePtr(gun.Get(), 0, 0));
    // The fixture takes both objects before the local Refs end, because the caller receives only a
    // plain reference.
    kept_.emplace_back(gun.Get());
    kept_.emplace_back(magazine.Get());
    return *magazine;
  }
  ::Magazine& CarriedOn(Turret& turret, const char* name, int32_t rounds) {
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    // The magazine is handed to the turret and not to a weapon, so it is a carried spare until
    // something loads it.
    EXPECT_TRUE(turret.AddMagazine(*magazine));
    kept_.emplace_back(magazine.Get());
    return *magazine;
  }
  Person& SeatIn(Turret& turret) {
    // The person is stored in crew_ before it is seated, so the returned reference stays good
    // until teardown, even if the person leaves the seat.
    crew_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
    EXPECT_TRUE(tank_->GetInTurret(turret, *crew_.back(), false, true));
    return *crew_.back();
  }
  Turret& Main() { return tank_->GetTurret(0); }
  // Index 1 is Hull although Commander is declared before it: Commander is nested in Main and does
  // not count among the top turrets.
  Turret& Hull() { return tank_->GetTurret(1); }
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }

  Ref<Transport> tank_;
  std::vector<Ref<Person>> crew_;
};

TEST_F(WeaponTurretCommandsTest, ATurretPathNamesItsWeaponStateAndItsLists) {
  ASSERT_TRUE(tank_);
  // Different weapons and round counts on the two turrets make a mix-up of paths visible in the
  // answers.
  ArmTurret(Main(), "Cannon", 7);
  ArmTurret(Hull(), "Rifle", 3);
  CarriedOn(Hull(), "SlotMag", 0);
  struct Case {
    const char* script;
    std::string answer;
  };
  // An index is rounded, so 1.2 reads the hull turret. A turret that exists but has no weapon
  // answers blanks and 0, while an index past the turrets and the driver's -1 answer nil. An index
  // that is a string is an error, even behind a good one.
  const Case cases[] = {
      {"weaponState [tank, [0]]", R"(["Cannon","Cannon","Cannon","SlotMag",7])"},
      {"weaponState [tank, [1.2]]", R"(["Rifle","Rifle","Rifle","SlotMag",3])"},
      {"weaponState [tank, [0, 0]]", R"(["","","","",0])"},
      {"weaponState [tank, [2]]", "<null>"},
      {"weaponState [tank, [-1]]", "<null>"},
      {"weaponState [tank, [0, \"0\"]]", ErrorOf(EvalType)},
      {"tank weaponsTurret [1]", R"(["Rifle"])"},
      {"tank magazinesTurret [1]", R"(["SlotMag"])"},
      {"tank weaponsTurret [0, 0]", "[]"},
      {"tank weaponsTurret [0, \"0\"]", ErrorOf(EvalType)},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;

  Run("tank addMagazineTurret [\"SlotMag\", [0, 0]]");
  EXPECT_EQ(Text("tank magazinesTurret [0, 0]"), R"(["SlotMag"])") << "the commander's turret, nested";
  // The driver's path works for adding and listing magazines, although weaponState above answers
  // nil for it.
  Run("tank addMagazineTurret [\"SlotMag\", [-1]]");
  EXPECT_EQ(Text("tank magazinesTurret [-1]"), R"(["SlotMag"])") << "the driver's position";
  // The nested turret was given the magazine by path, and the same path must find it again to take
  // it away.
  Run("tank removeMagazinesTurret [\"SlotMag\", [0, 0]]");
  EXPECT_EQ(Text("tank magazinesTurret [0, 0]"), "[]");
}

TEST_F(WeaponTurretCommandsTest, FireRequestsEveryTurretCarryingTheMuzzleAndNoneWithoutARound) {
  ASSERT_TRUE(tank_);
  ArmTurret(Main(), "Cannon", 4);
  ::Magazine& hullRounds = ArmTurret(Hull(), "Cannon", 0);
  // The name is in lower case and no turret is given, so each turret is searched for the muzzle
  // and judged by its own magazine.
  Run("tank fire \"cannon\"");
  EXPECT_TRUE(Main().GetWeaponsState().forceFireWeapon.IsValid());
  EXPECT_FALSE(Hull().GetWeaponsState().forceFireWeapon.IsValid()) << "its magazine of 30 is empty";
  // The first request stays in place until it is cleared; without this the check after the second
  // script would pass on the old one.
  Main().GetWeaponsState().forceFireWeapon.Reset();
  hullRounds.SetAmmoCount(2, nullptr, 0.0f);
  // The second name is the mode, which for this weapon bears the same name as the muzzle.
  Run("tank fire [\"Cannon\", \"Cannon\"]");
  EXPECT_TRUE(Main().GetWeaponsState().forceFireWeapon.IsValid());
  EXPECT_TRUE(Hull().GetWeaponsState().forceFireWeapon.IsValid()) << "each turret at its first matching mode";
  EXPECT_EQ(Text("weaponState [tank, [1]]"), R"(["Cannon","Cannon","Cannon","SlotMag",2])")
      << "a request fires nothing by itself";
}

TEST_F(WeaponTurretCommandsTest, ASeatedGunnerReadsItsTurretsMuzzleAndItsZeroingOnlyWithABallisticsComputer) {
  ASSERT_TRUE(tank_);
  ArmTurret(Main(), "Cannon", 5);
  ArmTurret(Hull(), "Rifle", 5);
  Person& gunner = SeatIn(Main());
  Set("gunner", &gunner);
  EXPECT_EQ(Text("[currentMuzzle gunner, currentWeaponMode gunner]"), R"(["Cannon","Cannon"])");
  EXPECT_EQ(Text("gunner ammo \"Cannon\""), "5") << "the rounds of the crew position it sits in";
  // The index comes from the class and is 5, while the distances are 200 and 400; an index past
  // the last entry reads that entry, so 400.
  EXPECT_EQ(Text("currentZeroing gunner"), "400") << "a step past the end reads the last distance";
  // Index 0 reads the first distance, 200, and -1 below reads none, so 0. The scripts follow the
  // turret's index at once, without a new seating.
  Main().distanceIndex = 0;
  EXPECT_EQ(Text("currentZeroing gunner"), "200");
  Main().distanceIndex = -1;
  EXPECT_EQ(Text("currentZeroing gunner"), "0") << "no step";
  // The variable moves on to a second person while the first stays seated in the main turret, so
  // the answers must come from the seat of the person asked.
  Person& hullGunner = SeatIn(Hull());
  Set("gunner", &hullGunner);
  EXPECT_EQ(Text("currentMuzzle gunner"), R"("Rifle")");
  EXPECT_EQ(Text("currentZeroing gunner"), "0") << "a rifle has no ballistics computer";
  EXPECT_EQ(Text("currentZeroing tank"), "0") << "a vehicle is no gunner";
}

TEST_F(WeaponTurretCommandsTest, APersonOnFootReadsTheZeroingOfItsSightAtItsMuzzlesStep) {
  // Declared first and so destroyed last, which keeps the hands installed for everything the
  // walker does in this test.
  const HandsInstalled hands;
  // This person is never seated, so there is no turret to take distances from and the sight's own
  // list counts.
  crew_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
  Person& walker = *crew_.back();
  const Ref<::Weapon> scoped(static_cast<::Weapon*>(Weapon("Scoped")->CreateEntity(false)));
  scoped->UseSlots(&slots_);
  kept_.emplace_back(scoped.Get());
  walker.SetCurrentWeapon(WeaponModePtr(scoped.Get(), 0, 0));
  // The readings below mean something only if the sight really became the current weapon, so the
  // test stops here otherwise.
  ASSERT_TRUE(walker.Weapons().CurrentWeapon().IsValid()) << "the sight is in the hands";
  Set("gunner", &walker);
  Muzzle* const muzzle = scoped->GetMuzzle(0);
  ASSERT_NE(muzzle, nullptr);
  struct Case {
    int32_t step;
    const char* zeroing;
  };
  for (const Case& c : {Case{0, "100"}, Case{1, "300"}, Case{7, "500"}}) {
    // The step is kept on the muzzle and overwrites the initial index of the class. Of 100, 300
    // and 500, step 0 reads 100, step 1 reads 300, and step 7 lies past the end and reads 500.
    muzzle->discreteDistanceIndex = c.step;
    EXPECT_EQ(Text("currentZeroing gunner"), c.zeroing) << "step " << c.step;
  }
  EXPECT_EQ(Text("currentMuzzle gunner"), R"("Scoped")");
}

TEST_F(WeaponTurretCommandsTest, AVehicleFiresAtATargetOnlyWithARoundAndWhenItsGunIsReady) {
  ASSERT_TRUE(tank_);
  ::Magazine& rounds = ArmTurret(Main(), "Cannon", 3);
  // The gun is loaded and current, so the empty seats alone cause this false.
  EXPECT_EQ(Text("tank fireAtTarget [unit]"), "false") << "nobody sits in it";
  SeatIn(Main());
  const RecordingFrameFunctions report;
  // Unlike the fire command, which leaves a request, this one shoots during the call, so the count
  // drops from 3 to 2 at once.
  EXPECT_EQ(Text("tank fireAtTarget [unit]"), "true");
  EXPECT_EQ(rounds.GetAmmoCount(), 2) << "one round through the vehicle's own fire path";
  // True tells that a mode to fire was found, not that a shot was made; the unchanged count shows
  // the difference.
  EXPECT_EQ(Text("tank fireAtTarget [unit, \"Cannon\"]"), "true") << "the mode is found";
  EXPECT_EQ(rounds.GetAmmoCount(), 2) << "but the gun is not ready again";
  struct Case {
    const char* script;
    std::string answer;
  };
  // Elements of the wrong type are errors. An unknown muzzle, a shooter that is no crewed vehicle
  // and a null shooter are ordinary refusals that answer false.
  const Case cases[] = {
      {"tank fireAtTarget [unit, 5]", ErrorOf(EvalType)},
      {"tank fireAtTarget [5]", ErrorOf(EvalType)},
      {"tank fireAtTarget [unit, \"NoSuchMuzzle\"]", "false"},
      {"unit fireAtTarget [tank]", "false"},
      {"objNull fireAtTarget [tank]", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  EXPECT_EQ(rounds.GetAmmoCount(), 2);

  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // Refused as an access error, although the same script answered true above.
  EXPECT_EQ(Text("tank fireAtTarget [unit]"), ErrorOf(EvalAccess));
  InstallWorldNetwork(previous);
}

// Without a primary gunner or a commander, the first crew member with a unit
// fires, a gunner too: here the only one left aboard once the driver who
// commanded got out, in a turret that never commands, fires the driver
// position's gun.
TEST_F(WeaponTurretCommandsTest, AGunnerWhoNeverCommandsStillFiresAVehicleAtATarget) {
  // This vehicle belongs to the test and not to the fixture, so its variable and its crew are
  // cleared by hand at the end.
  Ref<Object> made(::NewVehicle("Tankette", "", false, &bank_));
  ASSERT_TRUE(made && made->IsKindOf(NetworkObjectKind::Transport));
  const Ref<Transport> tankette(static_cast<Transport*>(made.Get()));
  Set("tankette", tankette.Get());
  const Ref<::Weapon> gun(static_cast<::Weapon*>(Weapon("Cannon")->CreateEntity(false)));
  gun->UseSlots(&slots_);
  // The gun goes on the vehicle itself, which is the driver's position, and not on the turret
  // where the gunner will sit.
  ASSERT_TRUE(tankette->AddWeapon(*gun));
  const Ref<::Magazine> rounds(static_cast<::Magazine*>(Magazine("SlotMag")->CreateEntity(false)));
  rounds->SetAmmoCount(3, nullptr, 0.0f);
  ASSERT_TRUE(gun->AddAttachment(*rounds, gun->MagazineSlotOf(0)));
  tankette->SetCurrentWeapon(WeaponModePtr(gun.Get(), 0, 0));
  kept_.emplace_back(gun.Get());
  kept_.emplace_back(rounds.Get());
  EXPECT_EQ(Text("tankette fireAtTarget [unit]"), "false") << "nobody sits in it";
  // The gunner is seated first and the driver second, so crew_.back() in the commander check is
  // the driver.
  crew_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
  ASSERT_TRUE(tankette->GetInTurret(tankette->GetTurret(0), *crew_.back(), false, true));
  crew_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
  ASSERT_TRUE(tankette->GetInDriver(*crew_.back(), false, true));
  ASSERT_EQ(tankette->EffectiveCommander(), crew_.back().Get());
  // With the driver gone, only the gunner is left, and the turret's lowest commanding value keeps
  // command from passing to him.
  tankette->GetOutDriver(kIdentityMatrix4, false, false);
  ASSERT_EQ(tankette->GetCommanderBrain(), nullptr) << "the gunner never commands";
  const RecordingFrameFunctions report;
  EXPECT_EQ(Text("tankette fireAtTarget [unit]"), "true");
  // The script variable and the crew let go of the vehicle before the local Ref does.
  Interpreter::State().VarSet("tankette", GameValue(), false, false, &DefaultNamespace());
  tankette->CleanUpCrew();
}

TEST_F(WeaponTurretCommandsTest, AnEmptyGunFiresNothingAtATarget) {
  ASSERT_TRUE(tank_);
  ::Magazine& rounds = ArmTurret(Main(), "Cannon", 0);
  SeatIn(Main());
  // The empty gun still has a mode to fire, so the command answers true; the count and the missing
  // fire target show that no shot followed.
  EXPECT_EQ(Text("tank fireAtTarget [unit]"), "true");
  EXPECT_EQ(rounds.GetAmmoCount(), 0);
  EXPECT_EQ(tank_->GetFireTarget(), nullptr) << "no shot was made";
}

TEST_F(WeaponTurretCommandsTest, TheAmmunitionFractionHoldsOnEveryCrewPositionAndEmptiedMagazinesGo) {
  ASSERT_TRUE(tank_);
  ::Magazine& loaded = ArmTurret(Main(), "Cannon", 30);
  // Main now has four magazines that hold 120 rounds together, one loaded and three carried; the
  // hull has a single one that holds 30.
  for (int i = 0; i < 3; ++i) CarriedOn(Main(), "SlotMag", 30);
  CarriedOn(Hull(), "SlotMag", 30);
  // Each position takes the fraction of its own total. Half of 120 is 60, which fills the loaded
  // magazine and one carried, and half of 30 leaves 15 on the hull. One shared pool of 75 rounds
  // would have been used up on Main.
  Run("tank setVehicleAmmo 0.5");
  EXPECT_EQ(loaded.GetAmmoCount(), 30) << "the loaded magazine fills first";
  EXPECT_EQ(Text("tank magazinesTurret [0]"), R"(["SlotMag"])") << "two of four kept: the loaded one and one carried";
  EXPECT_EQ(Text("weaponState [tank, [0]]"), R"(["Cannon","Cannon","Cannon","SlotMag",30])");
  EXPECT_EQ(Text("tank magazinesTurret [1]"), R"(["SlotMag"])") << "15 of 30 on the hull";
  // The list gives only names, so the rounds are read from the magazine itself. The list check
  // above makes sure that there is one, or this callback might never run.
  Hull().ForEachMagazine([](EntityAI& item) {
    EXPECT_EQ(static_cast<::Magazine&>(item).GetAmmoCount(), 15);
    return false;
  });
  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // A fraction of 0 would take every round, so the 30 still loaded at the end prove that the
  // refusal came before any change.
  EXPECT_EQ(Text("tank setVehicleAmmo 0"), ErrorOf(EvalAccess));
  InstallWorldNetwork(previous);
  EXPECT_EQ(loaded.GetAmmoCount(), 30);
}

// A turret named by its path asks its muzzle for a carried magazine of the
// class, both names without regard to case; a malformed request, the
// driver's path or a class the turret does not carry asks for nothing.
TEST_F(WeaponTurretCommandsTest, LoadMagazineAsksTheNamedTurretsMuzzleForACarriedMagazine) {
  ASSERT_TRUE(tank_);
  // Both turrets get the same weapon and the same class of spare, so a request sent to the wrong
  // turret cannot go unnoticed.
  ArmTurret(Main(), "Cannon", 0);
  ::Magazine& spare = CarriedOn(Main(), "SlotMag", 12);
  ArmTurret(Hull(), "Cannon", 0);
  ::Magazine& hullSpare = CarriedOn(Hull(), "SlotMag", 9);
  auto* const cannon = static_cast<::Weapon*>(Main().GetWeaponsState().CurrentWeapon().GetWeapon());
  auto* const hullCannon = static_cast<::Weapon*>(Hull().GetWeaponsState().CurrentWeapon().GetWeapon());
  // Both pointers are followed to reach the muzzles, so the test ends here if a turret has no
  // current weapon.
  ASSERT_NE(cannon, nullptr);
  ASSERT_NE(hullCannon, nullptr);
  Muzzle& muzzle = *cannon->GetMuzzle(0);
  Muzzle& hullMuzzle = *hullCannon->GetMuzzle(0);
  // What each muzzle waits for is noted after arming, and the refused cases are compared with it
  // instead of with an assumed null.
  const EntityAI* const mainBefore = muzzle.magazineWanted.Get();
  const EntityAI* const hullBefore = hullMuzzle.magazineWanted.Get();
  struct Case {
    const char* script;
    std::string answer;
  };
  // The cases break a good request in one place each: an empty or unknown muzzle, the driver's
  // path, an empty path, a missing magazine name, a turret that does not exist, a class not
  // carried, a string as index and a unit without turrets. Only the string index is an error.
  const Case refused[] = {
      {"tank loadMagazine [[0], \"\", \"SlotMag\"]", "<null>"},
      {"tank loadMagazine [[-1], \"Cannon\", \"SlotMag\"]", "<null>"},
      {"tank loadMagazine [[], \"Cannon\", \"SlotMag\"]", "<null>"},
      {"tank loadMagazine [[0], \"Cannon\"]", "<null>"},
      {"tank loadMagazine [[5], \"Cannon\", \"SlotMag\"]", "<null>"},
      {"tank loadMagazine [[0], \"Cannon\", \"OtherMag\"]", "<null>"},
      {"tank loadMagazine [[0], \"NoSuchMuzzle\", \"SlotMag\"]", "<null>"},
      {"tank loadMagazine [[\"0\"], \"Cannon\", \"SlotMag\"]", ErrorOf(EvalType)},
      {"unit loadMagazine [[0], \"Cannon\", \"SlotMag\"]", "<null>"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    // The answer is the same for a refused and an accepted request, so the muzzles have to be
    // looked at after each case.
    EXPECT_EQ(muzzle.magazineWanted.Get(), mainBefore) << c.script;
    EXPECT_EQ(hullMuzzle.magazineWanted.Get(), hullBefore) << c.script;
  }
  EXPECT_EQ(Text("tank loadMagazine [[0], \"cannon\", \"slotmag\"]"), "<null>");
  // The comparison is with the spare's address, so another magazine of the same class would not
  // do.
  EXPECT_EQ(muzzle.magazineWanted.Get(), &spare) << "the main turret's muzzle waits for its carried magazine";
  EXPECT_EQ(hullMuzzle.magazineWanted.Get(), hullBefore) << "the hull turret is not named";
  // The same names with path [1] reach the other muzzle, which shows that the path alone picks the
  // turret.
  EXPECT_EQ(Text("tank loadMagazine [[1], \"Cannon\", \"SlotMag\"]"), "<null>");
  EXPECT_EQ(hullMuzzle.magazineWanted.Get(), &hullSpare);
}

}  // namespace
}  // namespace weapon_turret_commands_test
}  // namespace vorn::test
