// What an aircraft's shot shows at the muzzle: a gun's flash (the light of
// a plain gun without a weapon type, the fire time the flash section shows
// by, a flash texture never the last one), a helicopter's smoke beside it
// and a shell's gun fire and shake of the gunner's view; and that on a
// server, with no camera near, a shot shows none of it.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/time.h"
#include "entities/camera_shakes.h"
#include "entities/turret_context.h"
#include "entities/weapon_fire_effects.h"
#include "entities/weapons_state.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"
#include "vehicles/aircraft/aircraft_muzzle_flash.h"

namespace aircraft_muzzle_flash_test {
namespace {

// The server keeps no drawing frame count: the flash shows by its time.
constexpr int32_t kNoFrameCount = std::numeric_limits<int32_t>::max();

struct StartedEffects {
  std::optional<MuzzleFlashLight> afterShot;
  std::optional<float> gunFire;
};

// Keeps the shakes asked for.
class RecordingShakes final : public CameraShakes {
 public:
  RecordingShakes() : previous_(InstallCameraShakes(this)) {}
  ~RecordingShakes() override { InstallCameraShakes(previous_); }
  void RecoilShake(const TurretContextEx&, float strength) override { strengths.push_back(strength); }

  std::vector<float> strengths;

 private:
  CameraShakes* previous_;
};

// Keeps what the shot started, in a record the test holds.
class RecordingFireEffects final : public WeaponFireEffects {
 public:
  explicit RecordingFireEffects(StartedEffects& started) : started_(started) {}
  void StartAfterShot(float smokeSeconds, float lightSeconds, float lightIntensity, bool) override {
    started_.afterShot = MuzzleFlashLight{smokeSeconds, lightSeconds, lightIntensity};
  }
  void StartGunFire(float seconds) override { started_.gunFire = seconds; }

 private:
  StartedEffects& started_;
};

Ref<AmmoType> Ammo(AmmoSimulation kind) {
  Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
  ammo->simulationKind = kind;
  ammo->initSpeed = 300.0f;
  return ammo;
}

void ExpectLight(const std::optional<MuzzleFlashLight>& light, float smoke, float seconds, float intensity) {
  ASSERT_TRUE(light.has_value());
  EXPECT_FLOAT_EQ(light->smokeSeconds, smoke);
  EXPECT_FLOAT_EQ(light->lightSeconds, seconds);
  EXPECT_FLOAT_EQ(light->lightIntensity, intensity);
}

class AirplaneFlashTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneFlashTest() { UsePlanes(); }

  AirplaneAuto& PlaneRecording() {
    AirplaneAuto& plane = MakePlane();
    plane.GetWeaponsState()->fireEffects = std::make_unique<RecordingFireEffects>(started_);
    return plane;
  }

  StartedEffects started_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(AirplaneFlashTest, AGunShotFlashesThePlainGunsLightWithoutSmokeAndStampsTheFireTime) {
  AirplaneAuto& plane = PlaneRecording();
  GlobalGameTime = Time(50000);
  plane.StartGunFlash(WeaponModePtr());
  // Without a weapon type: 0.1 s of light at 0.06, and no smoke.
  ExpectLight(started_.afterShot, 0.0f, 0.1f, 0.06f);
  EXPECT_EQ(plane.Weapons().mGunFireTime, Time(50000));
  EXPECT_TRUE(plane.Weapons().IsFiringRecently(kNoFrameCount)) << "the flash section shows";
  GlobalGameTime = Time(50100);
  EXPECT_FALSE(plane.Weapons().IsFiringRecently(kNoFrameCount)) << "and is hidden 0.1 s later";
}

TEST_F(AirplaneFlashTest, OnAServerAShotShowsNoFlash) {
  AirplaneAuto& plane = PlaneRecording();
  const Time before = plane.Weapons().mGunFireTime;
  const int32_t texture = plane.Weapons().mGunFirePhase;
  const TurretContextEx context;
  plane.OnFired(context, WeaponModePtr(), Ammo(AmmoSimulation::kBullet).Get(), nullptr, nullptr);
  EXPECT_FALSE(started_.afterShot.has_value());
  EXPECT_EQ(plane.Weapons().mGunFireTime, before);
  EXPECT_EQ(plane.Weapons().mGunFirePhase, texture);
}

TEST_F(AirplaneFlashTest, EachFlashDrawsATextureOfTheThreeOtherThanTheLastOne) {
  WeaponsState& weapons = *PlaneRecording().GetWeaponsState();
  // Draws that would repeat the last texture are drawn again.
  static int draw = 0;
  const auto repeating = [] { return (draw++ % 4 < 2) ? 0.1f : 0.9f; };
  std::vector<int32_t> textures;
  for (int i = 0; i < 12; ++i) {
    StartMuzzleFlash(weapons, MuzzleFlashLight{}, Time(1000 * i), repeating);
    textures.push_back(weapons.mGunFirePhase);
    EXPECT_EQ(weapons.mGunFireTime, Time(1000 * i));
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    EXPECT_GE(textures[i], 0);
    EXPECT_LE(textures[i], 2);
    if (i > 0) {
      EXPECT_NE(textures[i], textures[i - 1]) << "shot " << i;
    }
  }
}

class HelicopterFlashTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterFlashTest() { UseHelis(); }

  HelicopterAuto& HeliRecording() {
    HelicopterAuto& helicopter = MakeHeli();
    helicopter.GetWeaponsState()->fireEffects = std::make_unique<RecordingFireEffects>(started_);
    return helicopter;
  }

  StartedEffects started_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(HelicopterFlashTest, AGunSmokesAndFlashesAShellFiresTheGunAndShakesAndOtherKindsShowNothing) {
  RecordingShakes shakes;
  HelicopterAuto& helicopter = HeliRecording();
  const TurretContextEx context;
  GlobalGameTime = Time(70000);
  for (const AmmoSimulation gun : {AmmoSimulation::kBullet, AmmoSimulation::kSpread}) {
    started_ = StartedEffects{};
    const int32_t texture = helicopter.Weapons().mGunFirePhase;
    helicopter.StartShotEffects(context, WeaponModePtr(), *Ammo(gun));
    ExpectLight(started_.afterShot, 0.1f, 0.1f, 0.06f);
    EXPECT_FALSE(started_.gunFire.has_value());
    EXPECT_NE(helicopter.Weapons().mGunFirePhase, texture);
    EXPECT_EQ(helicopter.Weapons().mGunFireTime, Time(70000));
  }
  EXPECT_TRUE(shakes.strengths.empty()) << "a gun shakes nobody's view";
  // A shell fires the gun's fire for 0.1 s, shakes the gunner's view and
  // leaves the flash alone.
  started_ = StartedEffects{};
  GlobalGameTime = Time(90000);
  helicopter.StartShotEffects(context, WeaponModePtr(), *Ammo(AmmoSimulation::kShell));
  EXPECT_EQ(shakes.strengths, std::vector<float>{1.5f});
  ASSERT_TRUE(started_.gunFire.has_value());
  EXPECT_FLOAT_EQ(*started_.gunFire, 0.1f);
  EXPECT_FALSE(started_.afterShot.has_value());
  EXPECT_EQ(helicopter.Weapons().mGunFireTime, Time(70000));
  started_ = StartedEffects{};
  helicopter.StartShotEffects(context, WeaponModePtr(), *Ammo(AmmoSimulation::kMissile));
  EXPECT_FALSE(started_.afterShot.has_value());
  EXPECT_FALSE(started_.gunFire.has_value());
  // On a server no camera is near: the shot itself shows nothing.
  helicopter.OnFired(context, WeaponModePtr(), Ammo(AmmoSimulation::kShell).Get(), nullptr, nullptr);
  EXPECT_FALSE(started_.gunFire.has_value());
  EXPECT_EQ(shakes.strengths.size(), 1u);
}

}  // namespace
}  // namespace aircraft_muzzle_flash_test
