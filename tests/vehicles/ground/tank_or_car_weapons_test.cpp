// A land vehicle's shot by the ammunition's kind: a shell kicks the hull
// back by its hit and speed, a kind no vehicle fires is reported and makes
// no shot, a received missile is left to the machine that fired it, and
// the server's own shells and bullets leave as the turret's ballistics
// computer lifts the gun.

#include <gtest/gtest.h>

#include <optional>

#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/turret/turret.h"

namespace {

using ground_test::TankOrCarTest;

// Every launch succeeds and is counted by its kind.
class CountingLaunchers final : public WeaponItems {
 public:
  bool Launch(EntityAIFull&, const TurretContextEx&, const WeaponModePtr&, LauncherKind kind,
              const ShotLaunch&) const override {
    ++launches[static_cast<int>(kind)];
    return true;
  }
  // A ballistics computer whose round falls by a thousandth of the
  // distance squared, while fitted.
  std::optional<float> BallisticsComputerDrop(const WeaponModePtr&, const Vector3& aim) const override {
    if (!computerFitted) return std::nullopt;
    return 0.001f * aim.SquaredSize();
  }
  mutable int launches[8] = {};
  bool computerFitted = false;
};

class TankOrCarWeaponsTest : public TankOrCarTest {
 protected:
  TankOrCarWeaponsTest() {
    InstallWeaponItems(&launchers_);
    EnterModel("data\\land");
    UseLandVehicles(" class Jeep : TankOrCarBase { scope = 2; model = \"data\\land\"; };"
                    " class Spg : Jeep { class Turrets { class Main : TurretBase {"
                    "   discreteDistance[] = {100, 200, 300}; discreteDistanceInitIndex = 2; }; }; };");
  }
  ~TankOrCarWeaponsTest() override { InstallWeaponItems(nullptr); }
  CountingLaunchers launchers_;
  static Ref<AmmoType> Ammo(AmmoSimulation kind, float hit, float initSpeed) {
    Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
    ammo->simulationKind = kind;
    ammo->hit = hit;
    ammo->initSpeed = initSpeed;
    return ammo;
  }
};

TEST(TankOrCarShellRecoil, AShellKicksTheHullAgainstItsFlightByHitTimesSpeedOverFiftyTwo) {
  const Vector3 recoil = TankOrCar::ShellRecoil(Vector3(0.0f, 0.0f, 1.0f), 520.0f, 100.0f);
  EXPECT_FLOAT_EQ(recoil.z, -1000.0f);
  EXPECT_FLOAT_EQ(recoil.x, 0.0f);
  EXPECT_FLOAT_EQ(TankOrCar::ShellRecoil(Vector3(1.0f, 0.0f, 0.0f), 52.0f, 10.0f).x, -10.0f);
}

TEST_F(TankOrCarWeaponsTest, AShellFiredGivesTheHullItsRecoil) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<AmmoType> shell = Ammo(AmmoSimulation::kShell, 520.0f, 100.0f);
  ShotLaunch shot;
  TurretContextEx context;
  EXPECT_TRUE(jeep->FireVehicleWeapon(context, WeaponModePtr(), shell.Get(), shot, nullptr));
  EXPECT_EQ(launchers_.launches[static_cast<int>(LauncherKind::kShell)], 1);
  // Without a turret the shell leaves along the hull's forward axis.
  EXPECT_NEAR(shot.direction.z, 1.0f, 1e-6f);
  EXPECT_NEAR(jeep->ImpulseForce().z, -1000.0f, 1e-2f);
}

TEST_F(TankOrCarWeaponsTest, AKindNoVehicleFiresIsReportedAndMakesNoShot) {
  const Ref<TankOrCar> jeep = MakeLand("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<AmmoType> smoke = Ammo(AmmoSimulation::kSmoke, 10.0f, 50.0f);
  ShotLaunch shot;
  shot.direction = Vector3(0.0f, 1.0f, 0.0f);
  TurretContextEx context;
  EXPECT_FALSE(jeep->FireVehicleWeapon(context, WeaponModePtr(), smoke.Get(), shot, nullptr));
  EXPECT_TRUE(Reported("Unknown ammo used."));
  EXPECT_FLOAT_EQ(shot.direction.z, 1.0f) << "the record is cleared";
  EXPECT_FLOAT_EQ(jeep->ImpulseForce().SquaredSize(), 0.0f);
  for (const int launched : launchers_.launches) EXPECT_EQ(launched, 0);
  // A received missile is the other machine's.
  const Ref<AmmoType> missile = Ammo(AmmoSimulation::kMissile, 100.0f, 50.0f);
  const ShotLaunch received;
  EXPECT_FALSE(jeep->FireVehicleWeapon(context, WeaponModePtr(), missile.Get(), shot, &received));
  // No ammunition fires nothing.
  EXPECT_FALSE(jeep->FireVehicleWeapon(context, WeaponModePtr(), nullptr, shot, nullptr));
}

TEST_F(TankOrCarWeaponsTest, TheServersShellsAndBulletsLeaveAsTheBallisticsComputerLiftsTheGun) {
  const Ref<TankOrCar> spg = MakeLand("Spg");
  ASSERT_TRUE(spg);
  TurretContext found;
  ASSERT_TRUE(spg->FindTurretContext(spg->GetTurret(0), found));
  const TurretContextEx turret{found.turret, found.turretType, found.gunner, found.weapons, nullptr, Matrix3{}};
  spg->GetTurret(0).distanceIndex = 2;
  struct Case {
    AmmoSimulation kind;
    bool computer;
    float rise;  // y over z of the shot's direction
  };
  // At 300 m the round falls 90 m: the gun is lifted by 0.3.
  const Case cases[] = {{AmmoSimulation::kShell, true, 0.3f},
                        {AmmoSimulation::kBullet, true, 0.3f},
                        {AmmoSimulation::kSpread, true, 0.3f},
                        {AmmoSimulation::kShell, false, 0.0f},
                        {AmmoSimulation::kBullet, false, 0.0f}};
  for (const Case& c : cases) {
    launchers_.computerFitted = c.computer;
    const Ref<AmmoType> ammo = Ammo(c.kind, 10.0f, 100.0f);
    ShotLaunch shot;
    ASSERT_TRUE(spg->FireVehicleWeapon(turret, WeaponModePtr(), ammo.Get(), shot, nullptr));
    EXPECT_NEAR(shot.direction.y / shot.direction.z, c.rise, 1e-4f) << static_cast<int>(c.kind) << " " << c.computer;
    EXPECT_NEAR(shot.direction.Size(), 1.0f, 1e-5f);
  }
  // Another machine's shot keeps the direction it was fired in.
  launchers_.computerFitted = true;
  ShotLaunch received;
  received.direction = Vector3(0.0f, 0.0f, 2.0f);
  ShotLaunch shot;
  const Ref<AmmoType> bullet = Ammo(AmmoSimulation::kBullet, 10.0f, 100.0f);
  ASSERT_TRUE(spg->FireVehicleWeapon(turret, WeaponModePtr(), bullet.Get(), shot, &received));
  EXPECT_FLOAT_EQ(shot.direction.y, 0.0f);
  EXPECT_FLOAT_EQ(shot.direction.z, 1.0f);
}

}  // namespace
