// Moving between a vehicle's crew positions: the swap of occupants with
// their seat moves, the moves that find no position, the seats out of
// range, and the scripted get-in conditions of the cargo seats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_type_links.h"
#include "entities/inventory_location.h"
#include "entities/weapons_state.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

namespace {

using vehicles_test::VehicleTest;

// Records the seat moves persons are switched to.
class RecordingCrewPerson : public CrewPerson {
 public:
  // `actions` is declared before `previous_`, so the list exists by the time this object is
  // installed and can be called. The CrewPerson it replaces is kept and put back by the
  // destructor, so recorders may be nested if they end in reverse order.
  RecordingCrewPerson() : previous_(InstallCrewPerson(this)) {}
  ~RecordingCrewPerson() override { InstallCrewPerson(previous_); }
  void SwitchAction(Person& person, const RString& action) override {
    actions.emplace_back(&person, action.CStr());
  }
  // Searches from the newest entry back, so a person who changed seats several times gives his
  // latest move: the rider below goes through "Driver", "RearGunner" and "Cargo1".
  std::string LastActionOf(const Person& person) const {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
      if (it->first == &person) return it->second;
    }
    return "";
  }
  std::vector<std::pair<const Person*, std::string>> actions;

 private:
  CrewPerson* previous_;
};

class CrewMovesTest : public VehicleTest {
 protected:
  CrewMovesTest() {
    // Four cargo seats share two cargo actions and two conditions, so seats 2 and 3 lie past both
    // lists and show what a seat without an entry of its own gets.
    UseVehicles(
        " class Jeep : VehicleBase { scope = 2; transportSoldier = 4; cargoAction[] = {\"ManActCargo0\", \"Cargo1\"};"
        "   cargoGetInCondition[] = {\"false\", \"_cargoindex == 3\"};"
        "   class Turrets { class Rear : TurretBase { gunnerAction = \"RearGunner\"; }; }; };");
  }
  // As a member it is installed before the constructor body sets up the vehicles, and removed
  // before the VehicleTest base is torn down.
  RecordingCrewPerson moves_;
};

TEST_F(CrewMovesTest, ACargoPersonTakesTheDriverSeatOfAnAIAndBothTakeTheirSeatMoves) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(jeep->GetInDriver(*driver));
  ASSERT_TRUE(jeep->GetInCargo(*rider, 1));
  // The driver's seat is taken, so the move is a swap: the driver lands on cargo seat 1, which the
  // rider leaves, and gets the second entry of cargoAction.
  ASSERT_TRUE(jeep->ChangePosition(kActionMoveToDriver, *rider));
  EXPECT_EQ(jeep->Driver(), rider.Get());
  EXPECT_EQ(jeep->CargoItem(1).man.Get(), driver.Get());
  EXPECT_EQ(moves_.LastActionOf(*rider), "Driver");
  EXPECT_EQ(moves_.LastActionOf(*driver), "Cargo1");
  EXPECT_EQ(rider->CurrentLocation().col, 0) << "the crew places follow the seats";
  EXPECT_EQ(driver->CurrentLocation().col, 2);

  // Into the turret and back to a cargo seat past the list's last move.
  ASSERT_TRUE(jeep->ChangePosition(kActionMoveToTurret, *rider, -1, &jeep->GetTurret(0)));
  EXPECT_EQ(jeep->GetTurret(0).Gunner(), rider.Get());
  // Nobody sat in the turret, so there is no one to swap with and the driver's seat is left empty.
  EXPECT_EQ(jeep->Driver(), nullptr);
  EXPECT_EQ(moves_.LastActionOf(*rider), "RearGunner");
  EXPECT_EQ(rider->CurrentLocation().type, InventoryPlace::kUnknown) << "a gunner has no crew place";
  ASSERT_TRUE(jeep->ChangePosition(kActionMoveToCargo, *rider, 3));
  EXPECT_EQ(jeep->CargoItem(3).man.Get(), rider.Get());
  // cargoAction has entries 0 and 1, so seat 3 takes entry 1.
  EXPECT_EQ(moves_.LastActionOf(*rider), "Cargo1");
  EXPECT_EQ(jeep->GetTurret(0).Gunner(), nullptr);
  jeep->CleanUpCrew();
}

TEST_F(CrewMovesTest, MovesToAMissingPositionOrASeatPastTheSeatsChangeNothing) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> rider = MakePerson();
  const Ref<Person> outsider = MakePerson();
  ASSERT_TRUE(jeep->GetInCargo(*rider, 0));
  // Getting in may itself record a move and mark the vehicle. Both are cleared so that the checks
  // below see the effects of ChangePosition alone.
  moves_.actions.clear();
  jeep->ClearAllDirty();
  EXPECT_FALSE(jeep->ChangePosition(kActionMoveToGunner, *rider)) << "no turret is the primary gunner's";
  EXPECT_FALSE(jeep->ChangePosition(kActionMoveToCommander, *rider));
  EXPECT_EQ(jeep->DirtyMask(), 0) << "a move that finds no turret ends before the update mark";
  // A true result does not mean that anyone moved: seat 5 lies past seats 0 to 3, yet the call
  // succeeds.
  EXPECT_TRUE(jeep->ChangePosition(kActionMoveToCargo, *rider, 5));
  EXPECT_NE(jeep->DirtyMask() & 1, 0) << "a seat past the seats swaps nothing but still marks the vehicle";
  jeep->ChangePosition(kActionMoveToCargo, *rider, -1);
  EXPECT_EQ(jeep->CargoItem(0).man.Get(), rider.Get());
  EXPECT_EQ(jeep->GetCargoCount(), 1);
  EXPECT_TRUE(moves_.actions.empty()) << "nobody was moved";
  EXPECT_FALSE(jeep->ChangePosition(kActionMoveToDriver, *outsider)) << "a person who sits nowhere";
  EXPECT_EQ(jeep->Driver(), nullptr);
  jeep->CleanUpCrew();
}

TEST_F(CrewMovesTest, ACargoSeatPastTheConditionsUsesTheLastWithItsOwnIndex) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> person = MakePerson();
  EXPECT_FALSE(jeep->CheckCargoGetInCondition(*person, 0)) << "seat 0 has the first condition";
  // Seats 2 and 3 read the same text, "_cargoindex == 3", and differ in the index handed to it.
  // That one holds and the other fails shows that the seat's own number is used, not the entry's
  // index 1.
  EXPECT_TRUE(jeep->CheckCargoGetInCondition(*person, 3)) << "seat 3 reads the last with _cargoindex 3";
  EXPECT_FALSE(jeep->CheckCargoGetInCondition(*person, 2)) << "seat 2 reads the last with _cargoindex 2";
  EXPECT_TRUE(jeep->CheckDriverGetInCondition(*person)) << "an empty condition holds";
}

// The World's camera and player on one person.
class PlayerWorld final : public VehicleWorld {
 public:
  explicit PlayerWorld(Entity* player) : player_(player), previous_(InstallVehicleWorld(this)) {}
  ~PlayerWorld() override { InstallVehicleWorld(previous_); }
  Entity* CameraUnit() const override { return player_; }
  Entity* PlayerEntity() const override { return player_; }
  void SwitchCamera(Entity&, int32_t) override {}

 private:
  Entity* player_;
  VehicleWorld* previous_;
};

// One item counts as a weapon with one muzzle whose mode it keeps; its
// first usable mode is muzzle 0, mode 2.
class OneWeapon final : public WeaponItems {
 public:
  // The gun is held by reference and must outlive this object. The destructor installs null
  // instead of an earlier WeaponItems, so two of these must not overlap.
  explicit OneWeapon(EntityAI& weapon) : weapon_(weapon) { InstallWeaponItems(this); }
  ~OneWeapon() override { InstallWeaponItems(nullptr); }
  bool IsWeapon(const EntityAI& item) const override { return &item == &weapon_; }
  int32_t CurrentMuzzle(const EntityAI&) const override { return 0; }
  int32_t CurrentModeValue(const EntityAI&, int32_t) const override { return mode; }
  void SetCurrentMuzzleAndMode(EntityAI&, int32_t, int32_t value) override { mode = value; }
  // Counts only the requests that fall back to the first mode, since a valid current mode is
  // returned before the counter. The counter is mutable because this method is const.
  WeaponModePtr ValidOrFirstMode(const WeaponsState&, const WeaponModePtr& current) const override {
    if (current.IsValid()) return current;
    ++asked;
    return WeaponModePtr(&weapon_, 0, 2);
  }
  mutable int asked = 0;
  int32_t mode = -1;

 private:
  EntityAI& weapon_;
};

// The player moved to a turret finds it ready to fire; anyone else's move
// leaves the turret's weapon mode alone.
TEST_F(CrewMovesTest, ThePlayersNewPositionHoldsAUsableWeaponMode) {
  const Ref<EntityAI> gun = MakeItem();
  OneWeapon weapons(*gun);
  struct Case {
    const char* name;
    bool player;
    int32_t currentMode;  // -1: none
    int32_t modeAfter;
  };
  // Mode 5 differs from the first usable mode 2, so a kept mode can be told from one chosen
  // afresh.
  const Case cases[] = {
      {"the player without a mode takes the first usable", true, -1, 2},
      {"the player keeps a mode that holds", true, 5, 5},
      {"another person's move changes nothing", false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<Transport> jeep = MakeVehicle("Jeep");
    ASSERT_TRUE(jeep);
    const Ref<Person> rider = MakePerson();
    const Ref<Person> other = MakePerson();
    // In the third row the player is `other`, who sits nowhere, so the rider's move is not the
    // player's.
    const PlayerWorld world(c.player ? rider.Get() : other.Get());
    ASSERT_TRUE(jeep->GetInCargo(*rider, 0));
    WeaponsState& state = jeep->GetTurret(0).GetWeaponsState();
    // `weapons` outlives the vehicle of each pass, so a mode stored by the row before must be
    // reset.
    weapons.mode = -1;
    if (c.currentMode >= 0) {
      state.SelectWeapon(WeaponModePtr(gun.Get(), 0, c.currentMode), false);
      ASSERT_EQ(state.CurrentWeapon().mode, c.currentMode);
    }
    // Selecting the starting weapon may already ask for a mode, so counting starts here and covers
    // the move alone.
    weapons.asked = 0;
    ASSERT_TRUE(jeep->ChangePosition(kActionMoveToTurret, *rider, -1, &jeep->GetTurret(0)));
    ASSERT_EQ(jeep->GetTurret(0).Gunner(), rider.Get());
    EXPECT_EQ(state.CurrentWeapon().mode, c.modeAfter);
    // Row by row the count is 1, 0 and 0: a mode that holds passes uncounted, and another person's
    // move leads to no fallback.
    EXPECT_EQ(weapons.asked, c.player && c.currentMode < 0 ? 1 : 0);
    jeep->CleanUpCrew();
  }
}

TEST_F(CrewMovesTest, WithoutTheWeaponsLayerThePlayersNewPositionHasNoModeAndSaysSo) {
  ForgetAbsentReports();
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> rider = MakePerson();
  const PlayerWorld world(rider.Get());
  ASSERT_TRUE(jeep->GetInCargo(*rider, 0));
  // No OneWeapon is installed in this test. The move must still succeed, as taking the seat does
  // not depend on finding a mode.
  ASSERT_TRUE(jeep->ChangePosition(kActionMoveToTurret, *rider, -1, &jeep->GetTurret(0)));
  EXPECT_FALSE(jeep->GetTurret(0).GetWeaponsState().CurrentWeapon().IsValid());
  jeep->CleanUpCrew();
}

}  // namespace
