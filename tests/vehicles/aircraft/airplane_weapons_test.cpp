// The airplane's weapons and crew: rockets from the left and then the right
// launcher, guided missiles ahead, bullets from the gun and a kind no
// airplane fires; the gun's aim within its limits and the rate it follows
// at; the instrument bits the selected ammunition lights; where a crew
// member may eject; and the control hand-over between pilot and copilot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/scenery.h"
#include "tests/vehicles/aircraft/airfield_fixtures.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace airplane_weapons_test {
namespace {

using aircraft_test::TestBrains;

// Every launch succeeds and is counted by its kind.
class CountingLaunchers final : public WeaponItems {
 public:
  // Since a launch cannot fail here, a false from MakeShot comes from the airplane's own decision.
  bool Launch(EntityAIFull&, const TurretContextEx&, const WeaponModePtr&, LauncherKind kind,
              const ShotLaunch&) const override {
    ++launches[static_cast<int>(kind)];
    return true;
  }
  // Launch is const in the interface, hence mutable. The kind's number is the index, so the array
  // has to grow with LauncherKind.
  mutable int launches[3] = {};
};

// The ammunition has no config entry behind it, so whatever is not set here stays at AmmoType's
// own default. The control range tells rockets from guided missiles: the tests use 5 for a rocket
// and 20 or 50 for a guided one, and leaving it out gives 0.
Ref<AmmoType> Ammo(AmmoSimulation kind, float maxControlRange = 0.0f) {
  Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
  ammo->simulationKind = kind;
  ammo->maxControlRange = maxControlRange;
  ammo->initSpeed = 300.0f;
  ammo->maxSpeed = 400.0f;
  return ammo;
}

class AirplaneWeaponsTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneWeaponsTest() {
    InstallWeaponItems(&launchers_);
    // The wing tips' points serve as the rocket launchers.
    UsePlanes(
        " class ArmedPlane : TestPlane { memoryPointLRocket = \"dust_left\"; memoryPointRRocket = "
        "\"dust_right\"; };");
  }
  // The body of a destructor runs before the members go, so the installed pointer is cleared while
  // launchers_ still exists.
  ~AirplaneWeaponsTest() override { InstallWeaponItems(nullptr); }

  CountingLaunchers launchers_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(AirplaneWeaponsTest,
       RocketsLeaveFromTheLeftThenTheRightLauncherAndGuidedMissilesStraightAhead) {
  AirplaneAuto& plane = MakePlane("ArmedPlane");
  const TurretContextEx context;
  const Ref<AmmoType> rocket = Ammo(AmmoSimulation::kMissile, 5.0f);
  std::vector<float> sides;
  for (int i = 0; i < 3; ++i) {
    ShotLaunch shot;
    ASSERT_TRUE(plane.MakeShot(context, WeaponModePtr(), rocket.Get(), shot));
    // The muzzle's x tells the launchers apart: -6 is the left wing tip and 6 the right one.
    sides.push_back(shot.muzzle.x);
    EXPECT_NEAR(shot.launchVelocity.z, 300.0f, 1e-3f);
    EXPECT_TRUE(shot.forced) << "the server's shot";
  }
  EXPECT_EQ(sides, (std::vector<float>{-6.0f, 6.0f, -6.0f}));
  // A guided missile does not turn the launchers' turn over.
  const Ref<AmmoType> guided = Ammo(AmmoSimulation::kMissile, 20.0f);
  ShotLaunch shot;
  ASSERT_TRUE(plane.MakeShot(context, WeaponModePtr(), guided.Get(), shot));
  // After three rockets the right launcher is next. The guided missile leaves from there, yet
  // rocketRight stays true, so the next rocket would leave from the right too.
  EXPECT_EQ(shot.muzzle.x, 6.0f);
  EXPECT_TRUE(plane.rocketRight);
  // Three rockets and one guided missile go through the same kind of launcher.
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kMissile)], 4);
}

TEST_F(AirplaneWeaponsTest, BulletsLeaveTheGunPointAlongTheGunAndOtherKindsAreReportedAndNotFired) {
  AirplaneAuto& plane = MakePlane("ArmedPlane");
  const TurretContextEx context;
  for (const AmmoSimulation kind : {AmmoSimulation::kBullet, AmmoSimulation::kSpread}) {
    ShotLaunch shot;
    ASSERT_TRUE(plane.MakeShot(context, WeaponModePtr(), Ammo(kind).Get(), shot));
    EXPECT_EQ(shot.muzzle.z, 5.0f) << "the gun's memory point";
    EXPECT_NEAR(shot.direction.z, 1.0f, 1e-6f);
  }
  // Bullets and spread shots share one launcher kind, so one shot of each makes 2.
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kBullet)], 2);
  for (const AmmoSimulation kind : {AmmoSimulation::kShell, AmmoSimulation::kSmoke}) {
    ShotLaunch shot;
    // The direction is set to point up beforehand, so a z of 1 afterwards shows that MakeShot
    // resets the shot even when it refuses to fire. A caller must not expect values it filled in
    // to survive.
    shot.direction = Vector3(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(plane.MakeShot(context, WeaponModePtr(), Ammo(kind).Get(), shot));
    EXPECT_EQ(shot.direction.z, 1.0f) << "the shot is cleared";
  }
  EXPECT_TRUE(Reported("Unknown ammo used."));
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kShell)], 0);
  ShotLaunch shot;
  EXPECT_FALSE(plane.MakeShot(context, WeaponModePtr(), nullptr, shot));
}

TEST_F(AirplaneWeaponsTest,
       TheGunsAimIsHeldWithinItsLimitsAndOnlyAGuidedMissileCountsAsAimedBeyondThem) {
  AirplaneAuto& plane = MakePlane("ArmedPlane");
  const Ref<AmmoType> bullet = Ammo(AmmoSimulation::kBullet);
  const Ref<AmmoType> guided = Ammo(AmmoSimulation::kMissile, 20.0f);
  // 3 degrees right and 2 up is within the 5 and 10 degrees.
  const Vector3 near(std::tan(3.0f * kDegrees), std::tan(2.0f * kDegrees), 1.0f);
  EXPECT_TRUE(plane.AimGunToward(near, bullet.Get()));
  EXPECT_NEAR(plane.gunTurnWanted, -3.0f * kDegrees, 1e-4f) << "a turn to the right is negative";
  // The turn is exactly 3 degrees, but the elevation is measured against the longer level distance
  // that the sideways part makes: it comes to about 1.997 degrees, hence the wider tolerance.
  EXPECT_NEAR(plane.gunElevWanted, 2.0f * kDegrees, 1e-3f);
  // 45 degrees right is beyond the turn's limit.
  const Vector3 wide(1.0f, 0.0f, 1.0f);
  EXPECT_FALSE(plane.AimGunToward(wide, bullet.Get()));
  // The false answer does not leave the old wish in place: the gun is still sent to the limit
  // nearest the target, 5 degrees to the right.
  EXPECT_NEAR(plane.gunTurnWanted, -5.0f * kDegrees, 1e-5f);
  // The same direction counts as aimed with a guided missile, although it lies 40 degrees beyond
  // the turn's limit.
  EXPECT_TRUE(plane.AimGunToward(wide, guided.Get()));
  EXPECT_FALSE(plane.AimGunToward(near, nullptr)) << "nothing to fire";
}

TEST_F(AirplaneWeaponsTest, TheGunFollowsItsWishAtAnAccelerationOfTenAndAtMostFiveRadiansASecond) {
  AirplaneAuto& plane = MakePlane("ArmedPlane");
  // Wishes of 1 radian, about 57 degrees, lie far beyond both limits, so the gun has no cause to
  // slow down during the seven steps.
  plane.gunElevWanted = 1.0f;
  plane.gunTurnWanted = -1.0f;
  const float step = 0.1f;
  std::vector<float> rates;
  for (int i = 0; i < 7; ++i) {
    plane.FollowGun(step);
    rates.push_back(plane.gunElevRate);
  }
  // An acceleration of 10 over 0.1 s adds 1 to the rate in each step: 1, 2, 3, 4, 5, and then the
  // cap holds it at 5. The rate keeps growing although the gun itself has to stop at 10 degrees,
  // about 0.17 radians.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(rates[i], 1.0f * static_cast<float>(i + 1), 1e-5f) << i;
  EXPECT_FLOAT_EQ(rates[5], 5.0f);
  EXPECT_FLOAT_EQ(rates[6], 5.0f);
  EXPECT_FLOAT_EQ(plane.gunElev, 10.0f * kDegrees) << "never beyond its elevation's limit";
  // The turn runs the same way with its sign reversed, down to its own limit of 5 degrees.
  EXPECT_FLOAT_EQ(plane.gunTurnRate, -5.0f);
  EXPECT_FLOAT_EQ(plane.gunTurn, -5.0f * kDegrees);
}

TEST(AirplaneWeaponInstruments, TheSelectedAmmunitionLightsItsInstrument) {
  using Bits = Airplane::InstrumentBit;
  struct Case {
    AmmoSimulation kind;
    float maxSpeed;
    float range;
    bool ir;
    int32_t airLock;
    uint32_t bits;
  };
  const uint32_t missile = Bits::kInstrumentMissile;
  // The rows show which property decides first. A slow missile is a bomb even with a long range
  // and an infrared lock, and a short range makes a rocket in spite of the lock. Only then does
  // airLock choose: 2 is air, 0 is ground and 1 is both. Without the lock the missile bit stands
  // alone, as it does for a shell.
  const Case cases[] = {
      {AmmoSimulation::kBullet, 900.0f, 0.0f, false, 1, Bits::kInstrumentMachineGun},
      {AmmoSimulation::kMissile, 100.0f, 50.0f, true, 1, missile | Bits::kInstrumentBomb},
      {AmmoSimulation::kMissile, 400.0f, 10.0f, true, 1, missile | Bits::kInstrumentRocket},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, true, 2, missile | Bits::kInstrumentAirMissile},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, true, 1,
       missile | Bits::kInstrumentAirMissile | Bits::kInstrumentGroundMissile},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, true, 0, missile | Bits::kInstrumentGroundMissile},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, false, 1, missile},
      {AmmoSimulation::kShell, 400.0f, 0.0f, false, 1, missile},
  };
  for (const Case& c : cases) {
    const Ref<AmmoType> ammo = Ammo(c.kind, c.range);
    // The row's speed replaces the 400 that Ammo sets. Each row has its own ammunition, so nothing
    // carries over to the next.
    ammo->maxSpeed = c.maxSpeed;
    ammo->irLock = c.ir;
    ammo->airLock = c.airLock;
    EXPECT_EQ(Airplane::WeaponInstrumentBits(ammo.Get()), c.bits)
        << static_cast<int>(c.kind) << " " << c.maxSpeed << " " << c.range << " " << c.airLock;
  }
  EXPECT_EQ(Airplane::WeaponInstrumentBits(nullptr), 0u);
}

TEST(GuidedMissileTally, GuidedMissilesOfTheLauncherCountWholeBeforeTheCurrentMagazineAndByRoundsInIt) {
  const Ref<AmmoType> guided = Ammo(AmmoSimulation::kMissile, 50.0f);
  const Ref<AmmoType> rocket = Ammo(AmmoSimulation::kMissile, 5.0f);
  const Ref<AmmoType> otherLauncher = Ammo(AmmoSimulation::kMissile, 50.0f);
  // Kind and range equal those of the guided missile, so the offset alone makes this one belong to
  // another launcher.
  otherLauncher->maverickweaponIndexOffset = 4;
  const Ref<AmmoType> bullet = Ammo(AmmoSimulation::kBullet);
  {
    GuidedMissileTally tally(*guided);
    // Before the current magazine the full size counts and not the rounds left: this one adds 4
    // although 1 is passed as its remaining rounds.
    EXPECT_FALSE(tally.Visit(guided.Get(), 4, 1, false));
    EXPECT_FALSE(tally.Visit(rocket.Get(), 19, 19, false)) << "unguided rockets do not count";
    EXPECT_FALSE(tally.Visit(otherLauncher.Get(), 2, 2, false));
    EXPECT_FALSE(tally.Visit(bullet.Get(), 500, 500, false));
    EXPECT_FALSE(tally.Visit(nullptr, 3, 3, false));
    // The true answer marks the current magazine, at which the count is complete. Here the rounds
    // left count, so 3 join the 4 from before.
    EXPECT_TRUE(tally.Visit(guided.Get(), 4, 3, true));
    EXPECT_EQ(tally.Result(), 7) << "4 of the whole magazine before, 3 left in the current";
  }
  GuidedMissileTally missing(*guided);
  missing.Visit(guided.Get(), 4, 4, false);
  // -1 keeps a current magazine that was never met apart from a count of 0.
  EXPECT_EQ(missing.Result(), -1) << "the current magazine was not visited";
}

// Where a crew member may eject, on flat ground whose cells the test flags.
class AirplaneEjectionTest : public aircraft_test::AirplaneTest {
 protected:
  // An ejection speed of zero makes a type without an ejection seat, while TestPlane keeps the
  // seat it is configured with.
  AirplaneEjectionTest() : ground_(std::make_unique<aircraft_test::FlatTestGround>(0.0f)) {
    UsePlanes(" class SeatlessPlane : TestPlane { ejectSpeed[] = {0, 0, 0}; };");
  }
  // The order matters. Crews and airplanes leave the landscape while it exists, and planes_ is
  // emptied before the ground goes. Left to the default order, ground_ would be destroyed first,
  // as a member of the derived class, and the airplanes in the base would outlive their landscape.
  ~AirplaneEjectionTest() override {
    for (const Ref<AirplaneAuto>& plane : planes_) {
      plane->CleanUpCrew();
      ground_->landscape->RemoveObject(*plane);
    }
    planes_.clear();
    ground_.reset();
  }
  // Flying north at the speed, at the height over the cell (20, 20).
  AirplaneAuto& At(const char* name, float height, float speed, bool onLand) {
    AirplaneAuto& plane = MakePlane(name);
    Matrix4 placed = kIdentityMatrix4;
    // 1025 is 20.5 x 50 m, the middle of cell 20 on both axes.
    placed.position = Vector3(1025.0f, height, 1025.0f);
    plane.Move(placed);
    plane.PlaneState().SetSpeed(Vector3(0.0f, 0.0f, speed));
    // No simulation runs here, so contact with the ground has to be stated and does not follow
    // from the height.
    plane.SetLandContact(onLand);
    return plane;
  }
  void Flag(int x, int z, uint16_t flags) {
    // The cell's flags are replaced and not added to, so passing 0 clears the cell again.
    ground_->landscape->GetScenery()._cellFlags.Set(x, z, flags);
  }

  std::unique_ptr<aircraft_test::FlatTestGround> ground_;
};

TEST_F(AirplaneEjectionTest,
       FlaggedCellsNearOrAheadForbidItAndWithoutASeatOnlyASlowOrAHighAirplaneLetsOneOut) {
  struct Case {
    const char* name;
    float height;
    float speed;
    bool onLand;
    bool canEject;
  };
  // With a seat, 20 m and 60 m/s are enough. Without one, 5 m/s on the ground lets a person out
  // and 8 m/s does not; in the air at 60 m/s, 40 m is too low and 80 m is enough.
  const Case open[] = {
      {"TestPlane", 20.0f, 60.0f, false, true},     {"SeatlessPlane", 2.0f, 5.0f, true, true},
      {"SeatlessPlane", 2.0f, 8.0f, true, false},   {"SeatlessPlane", 40.0f, 60.0f, false, false},
      {"SeatlessPlane", 80.0f, 60.0f, false, true},
  };
  for (const Case& c : open) {
    EXPECT_EQ(At(c.name, c.height, c.speed, c.onLand).CanEject(), c.canEject)
        << c.name << " " << c.height << " m, " << c.speed << " m/s";
  }
  // The cell under it: flag 2, or 4 without 8, forbid it.
  for (const uint16_t flags : {uint16_t{2}, uint16_t{4}, uint16_t{4 | 8}}) {
    Flag(20, 20, flags);
    // Only the last of the three values expects true, because flag 8 lifts what flag 4 forbids.
    EXPECT_EQ(At("TestPlane", 20.0f, 60.0f, false).CanEject(), flags == (4 | 8)) << flags;
  }
  Flag(20, 20, 0);
  // 180 m ahead in 3 s, 150 m to the north of that cell: within 100 m of
  // the point ahead, but not within 30 m of the airplane.
  Flag(20, 24, 2);
  // 1025 + 180 = 1205 lies in cell 24, which runs from 1200 to 1250. At speed 0 the point ahead is
  // the airplane's own place, and 100 m from there reaches only to 1125.
  EXPECT_FALSE(At("TestPlane", 20.0f, 60.0f, false).CanEject());
  EXPECT_TRUE(At("TestPlane", 20.0f, 0.0f, false).CanEject()) << "standing, nothing lies ahead";
}

// The crew of a two-seater whose second seat is a copilot's, each of them
// a player or not as the test says.
class SeatBrains final : public CrewBrains {
 public:
  // Installing hands back the brains used before, and the destructor puts them back, so nested
  // ones must go in the reverse order. A copy would restore them a second time, hence no copying.
  SeatBrains() : previous_(InstallCrewBrains(this)) {}
  ~SeatBrains() override { InstallCrewBrains(previous_); }
  SeatBrains(const SeatBrains&) = delete;
  SeatBrains& operator=(const SeatBrains&) = delete;
  // Everyone has a unit and is alive, so the players set alone decides how the offers differ.
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return players.count(&person) != 0; }
  UnitLifeState LifeState(const Person&) override { return UnitLifeState::Alive; }
  std::set<const Person*> players;

 private:
  CrewBrains* previous_;
};

class AirplaneHandOverTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneHandOverTest() {
    UsePlanes(
        " class TwoSeater : TestPlane { class Turrets { class CoPilot : TurretBase { isCopilot = 1;"
        "   class ViewGunner { minAngleY = -30; maxAngleY = 30; minAngleX = -10; maxAngleX = 10;"
        "     minFov = 1; maxFov = 1; }; }; }; };");
  }
  // The offers are those of the moment of the call, so they have to be collected again after each
  // action.
  std::vector<int32_t> OfferedTo(AirplaneAuto& plane, Person& person) {
    std::vector<int32_t> offered;
    plane.GetActions([&](const UIAction& entry) { offered.push_back(entry.action->Type()); },
                     &person);
    return offered;
  }
  static bool Has(const std::vector<int32_t>& types, int32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  }
  SeatBrains brains_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(AirplaneHandOverTest, ThePilotUnlocksForAPlayerCopilotWhoTakesTheControlsAndGivesThemBack) {
  using namespace vehicle_action;
  AirplaneAuto& plane = MakePlane("TwoSeater");
  Person& pilot = SeatPilot(plane);
  // The copilot is kept in the fixture's list, which holds him for the rest of the test; the
  // reference is to the person and not to the list's slot.
  pilots_.push_back(MakePerson());
  Person& copilot = *pilots_.back();
  ASSERT_TRUE(plane.GetInTurret(plane.GetTurret(0), copilot, false, true));
  brains_.players = {&pilot};
  EXPECT_FALSE(Has(OfferedTo(plane, pilot), kUnlockVehicleControl))
      << "an AI copilot needs no unlocking";
  // From here on both are players, and unlocking is offered because a player now sits in the
  // copilot's seat.
  brains_.players = {&pilot, &copilot};
  EXPECT_TRUE(Has(OfferedTo(plane, pilot), kUnlockVehicleControl));
  EXPECT_FALSE(Has(OfferedTo(plane, copilot), kTakeVehicleControl)) << "a player flies, locked";
  plane.PerformAction(ActionBasic(kUnlockVehicleControl, &plane), &pilot);
  EXPECT_TRUE(Has(OfferedTo(plane, pilot), kLockVehicleControl));
  ASSERT_TRUE(Has(OfferedTo(plane, copilot), kTakeVehicleControl));
  plane.PerformAction(ActionBasic(kTakeVehicleControl, &plane), &copilot);
  // Unlocking alone moved nothing: the controls change hands only when the copilot takes them, and
  // suspending returns them to the pilot.
  EXPECT_EQ(plane.ControllerUnit(), &copilot);
  const std::vector<int32_t> copilots = OfferedTo(plane, copilot);
  EXPECT_TRUE(Has(copilots, kSuspendVehicleControl));
  EXPECT_FALSE(Has(copilots, kTakeVehicleControl));
  plane.PerformAction(ActionBasic(kSuspendVehicleControl, &plane), &copilot);
  EXPECT_EQ(plane.ControllerUnit(), &pilot);
  // Copilots switched off: nothing is handed over.
  plane.EnableCopilots(false);
  // Both are still players in their seats, so the missing offers come from the switch alone.
  EXPECT_FALSE(Has(OfferedTo(plane, pilot), kLockVehicleControl));
  EXPECT_FALSE(Has(OfferedTo(plane, pilot), kUnlockVehicleControl));
}

}  // namespace
}  // namespace airplane_weapons_test
