// The helicopter's weapons and read-outs: missiles from the right and then
// the left launcher, bullets from each gun in turn or from the zero point without guns, a
// shell's recoil, kinds that fire nothing, the instrument bits the
// selected ammunition lights, and how urgently it must land.

#include <gtest/gtest.h>

#include <vector>

#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_weapons_test {
namespace {

// Every launch succeeds and is counted by its kind.
class CountingLaunchers final : public WeaponItems {
 public:
  // The kind is used directly as an index, so the counter array must have room for every
  // LauncherKind value that reaches it.
  bool Launch(EntityAIFull&, const TurretContextEx&, const WeaponModePtr&, LauncherKind kind,
              const ShotLaunch&) const override {
    ++launches[static_cast<int>(kind)];
    return true;
  }
  // Mutable because Launch is const in the interface and still has to count.
  mutable int launches[3] = {};
};

// Built from an empty config entry, so the fields the tests depend on are set by hand. Speed 200
// and hit 52 feed the launch velocity and recoil checks, and callers may change the returned
// object before use.
Ref<AmmoType> Ammo(AmmoSimulation kind, float maxControlRange = 50.0f) {
  Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
  ammo->simulationKind = kind;
  ammo->maxControlRange = maxControlRange;
  ammo->initSpeed = 200.0f;
  ammo->maxSpeed = 400.0f;
  ammo->hit = 52.0f;
  return ammo;
}

class HelicopterWeaponsTest : public aircraft_test::HelicopterTest {
 protected:
  // The launchers are installed by address before any helicopter is made. The destructor takes
  // them out again while the member still exists, since members are destroyed only after the
  // destructor's body has run.
  HelicopterWeaponsTest() {
    InstallWeaponItems(&launchers_);
    // The gun point and the pilot's serve as launchers and guns.
    UseHelis(
        " class Gunship : TestHeli { memoryPointLMissile = \"pilot\"; memoryPointRMissile = "
        "\"gun\";"
        "   memoryPointGun[] = {\"gun\", \"pilot\"}; };"
        " class Unarmed : TestHeli { memoryPointGun = \"\"; };");
  }
  ~HelicopterWeaponsTest() override { InstallWeaponItems(nullptr); }

  CountingLaunchers launchers_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(HelicopterWeaponsTest,
       MissilesLeaveFromTheRightThenTheLeftLauncherAndAnotherMachinesMissileIsNotFiredAgain) {
  HelicopterAuto& helicopter = MakeHeli("Gunship");
  const TurretContextEx context;
  const Ref<AmmoType> missile = Ammo(AmmoSimulation::kMissile);
  // Gunship maps the right launcher to the gun point and the left one to the pilot point. They
  // have to differ, or the order of the muzzles below would prove nothing.
  const Vector3 right = helicopter.Type().rightMissilePosition;
  const Vector3 left = helicopter.Type().leftMissilePosition;
  ASSERT_NE(right, left);
  std::vector<Vector3> muzzles;
  for (int i = 0; i < 3; ++i) {
    ShotLaunch shot;
    ASSERT_TRUE(helicopter.MakeShot(context, WeaponModePtr(), missile.Get(), shot, nullptr));
    muzzles.push_back(shot.muzzle);
    // The helicopter faces along z, so the whole initial speed of 200 appears in that component.
    EXPECT_FLOAT_EQ(shot.launchVelocity.z, 200.0f);
    EXPECT_FLOAT_EQ(shot.direction.z, 1.0f) << "the helicopter's direction";
    // The side flips after each missile: once the right launcher has fired, the flag is true and
    // the next missile goes left. The third shot is therefore back on the right.
    if (i == 0) {
      EXPECT_TRUE(helicopter.missileSide);
    }
  }
  EXPECT_EQ(muzzles, (std::vector<Vector3>{right, left, right}));
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kMissile)], 3);
  // Another machine's missile is not fired again.
  ShotLaunch given;
  ShotLaunch shot;
  // A non-null given shot marks a missile launched elsewhere. MakeShot then returns false and the
  // launch count stays at 3.
  EXPECT_FALSE(helicopter.MakeShot(context, WeaponModePtr(), missile.Get(), shot, &given));
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kMissile)], 3);
}

TEST_F(HelicopterWeaponsTest, BulletsLeaveFromEachGunInTurnAndWithoutGunPointsFromTheZeroPoint) {
  const TurretContextEx context;
  const Ref<AmmoType> bullet = Ammo(AmmoSimulation::kBullet);
  HelicopterAuto& gunship = MakeHeli("Gunship");
  const AutoArray<Vector3>& guns = gunship.Type().gunPositions;
  ASSERT_EQ(guns.Size(), 2);
  std::vector<Vector3> muzzles;
  for (int i = 0; i < 3; ++i) {
    ShotLaunch shot;
    ASSERT_TRUE(gunship.MakeShot(context, WeaponModePtr(), bullet.Get(), shot, nullptr));
    muzzles.push_back(shot.muzzle);
  }
  // Two guns and three shots use indices 0, 1 and 0, so the next index is 1. The counter wraps at
  // the number of gun positions.
  EXPECT_EQ(muzzles, (std::vector<Vector3>{guns[0], guns[1], guns[0]}));
  EXPECT_EQ(gunship.nextGun, 1);
  // The test helicopter names one gun point; a class naming none fires
  // from the zero point and its gun index stays 0.
  HelicopterAuto& unarmed = MakeHeli("Unarmed");
  for (int i = 0; i < 2; ++i) {
    ShotLaunch shot;
    ASSERT_TRUE(unarmed.MakeShot(context, WeaponModePtr(), bullet.Get(), shot, nullptr));
    EXPECT_EQ(shot.muzzle, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(unarmed.nextGun, 0);
  }
  // A shot given keeps its direction.
  ShotLaunch given;
  // The length of 3 is deliberate input for normalisation: the direction is kept but comes back
  // with length 1, so z is -1 and not -3.
  given.direction = Vector3(0.0f, 0.0f, -3.0f);
  ShotLaunch shot;
  ASSERT_TRUE(gunship.MakeShot(context, WeaponModePtr(), bullet.Get(), shot, &given));
  EXPECT_FLOAT_EQ(shot.direction.z, -1.0f);
}

TEST_F(HelicopterWeaponsTest, AShellKicksTheHullBackAndKindsNoHelicopterFiresMakeNoShot) {
  HelicopterAuto& helicopter = MakeHeli("Gunship");
  const TurretContextEx context;
  ShotLaunch shot;
  ASSERT_TRUE(helicopter.MakeShot(context, WeaponModePtr(), Ammo(AmmoSimulation::kShell).Get(),
                                  shot, nullptr));
  // 52 x 200 / 52 against the shell's flight, straight ahead.
  EXPECT_NEAR(helicopter.ImpulseForce().z, -200.0f, 1e-2f);
  // The direction is first set sideways to show that MakeShot resets it to straight ahead even
  // when it refuses the ammunition.
  for (const AmmoSimulation kind : {AmmoSimulation::kNone, AmmoSimulation::kSmoke}) {
    ShotLaunch nothing;
    nothing.direction = Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(helicopter.MakeShot(context, WeaponModePtr(), Ammo(kind).Get(), nothing, nullptr));
    EXPECT_EQ(nothing.direction, Vector3(0.0f, 0.0f, 1.0f));
  }
  EXPECT_TRUE(Reported("Unknown ammo used."));
  // Neither the shell nor the refused kinds pass through the bullet or missile launchers, so both
  // counts remain 0.
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kBullet)], 0);
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kMissile)], 0);
}

// Runs without the fixture, because the bits are worked out by a static function from the
// ammunition alone and no helicopter is needed.
TEST(HelicopterWeaponInstruments, TheSelectedAmmunitionLightsItsInstrument) {
  struct Case {
    AmmoSimulation kind;
    float maxSpeed;
    float range;
    bool ir;
    int32_t airLock;
    uint32_t bits;
  };
  const uint32_t missile = Helicopter::kInstrumentMissile;
  // Every missile row lights the missile bit plus one more that depends on its data. Low speed
  // (100) lights the bomb even with lock and range, and a short control range (10) lights the
  // rocket. With both speed and range high, air lock 2 lights the air missile and 0 the ground
  // missile. Smoke lights the missile bit alone.
  const Case cases[] = {
      {AmmoSimulation::kShell, 400.0f, 0.0f, false, 1, Helicopter::kInstrumentMachineGun},
      {AmmoSimulation::kSpread, 400.0f, 0.0f, false, 1, Helicopter::kInstrumentMachineGun},
      {AmmoSimulation::kMissile, 100.0f, 50.0f, true, 1, missile | Helicopter::kInstrumentBomb},
      {AmmoSimulation::kMissile, 400.0f, 10.0f, true, 1, missile | Helicopter::kInstrumentRocket},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, true, 2,
       missile | Helicopter::kInstrumentAirMissile},
      {AmmoSimulation::kMissile, 400.0f, 50.0f, true, 0,
       missile | Helicopter::kInstrumentGroundMissile},
      {AmmoSimulation::kSmoke, 400.0f, 50.0f, true, 0, missile},
  };
  for (const Case& c : cases) {
    const Ref<AmmoType> ammo = Ammo(c.kind, c.range);
    ammo->maxSpeed = c.maxSpeed;
    ammo->irLock = c.ir;
    ammo->airLock = c.airLock;
    EXPECT_EQ(Helicopter::WeaponInstrumentBits(ammo.Get()), c.bits)
        << static_cast<int>(c.kind) << " " << c.maxSpeed << " " << c.range << " " << c.airLock;
  }
}

TEST_F(HelicopterWeaponsTest, ItMustLandByTheWorstOfItsDamageItsFuelAndItsTailRotor) {
  HelicopterAuto& helicopter = MakeHeli();
  struct Case {
    float fuel;  // 10 a second: no leak, the engine's 0.1 of fuel
    float damage;
    float urgency;
  };
  // 1000 s of fuel is no hurry, 180 s half, 60 s all.
  for (const Case& c : {Case{100.0f, 0.0f, 0.0f}, Case{18.0f, 0.0f, 0.5f}, Case{6.0f, 0.0f, 1.0f},
                        Case{100.0f, 0.3f, 0.3f}, Case{18.0f, 0.7f, 0.7f}}) {
    helicopter.HeliState().fuel = c.fuel;
    helicopter.SetDamage(c.damage, true);
    EXPECT_NEAR(helicopter.GetLandingUrgency(), c.urgency, 1e-4f)
        << c.fuel << " fuel, damage " << c.damage;
  }
}

TEST_F(HelicopterWeaponsTest, ItsPartsDamageIsReadByNumberAndItIsBadlyDamagedBeyondEightTenths) {
  HelicopterAuto& helicopter = MakeHeli();
  const HelicopterType& type = helicopter.Type();
  helicopter.SetHitValueRaw(type.hitHull, 0.1f);
  helicopter.SetHitValueRaw(type.hitEngine, 0.2f);
  helicopter.SetHitValueRaw(type.hitBackRotor, 0.3f);
  helicopter.SetHitValueRaw(type.hitMainRotor, 0.4f);
  // Part numbers run hull, engine, back rotor, main rotor, so the back rotor comes before the main
  // one. Parts 4 and 5 were given no damage and read 0, and the out-of-range number -1 reads 0 as
  // well.
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.0f};
  for (int32_t part = 0; part < 6; ++part) {
    EXPECT_FLOAT_EQ(helicopter.GetHitDamage(part), expected[part]) << part;
  }
  EXPECT_EQ(helicopter.GetHitDamage(-1), 0.0f);
  // The limit is strict: exactly 0.8 is not yet badly damaged, while 0.85 is.
  helicopter.SetDamage(0.8f, true);
  EXPECT_FALSE(helicopter.IsBadlyDamaged());
  helicopter.SetDamage(0.85f, true);
  EXPECT_TRUE(helicopter.IsBadlyDamaged());
}

}  // namespace
}  // namespace helicopter_weapons_test
