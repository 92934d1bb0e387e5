/*
 * Picks the smoke and light of one gun shot, from the weapon type or from fixed plain values
 * without one, and applies the picked values to the weapons state.
 */
#include "vehicles/aircraft/aircraft_muzzle_flash.h"

#include "entities/weapon_fire_effects.h"
#include "entities/weapons_state.h"
#include "game/characters/soldier/soldier.h"
#include "game/weapons/weapon_type.h"

namespace aircraft_muzzle_flash {
namespace {

// A gun without a weapon type flashes as a plain machine gun.
constexpr float kPlainSeconds = 0.1f;
constexpr float kPlainIntensity = 0.06f;

}  // namespace
}  // namespace aircraft_muzzle_flash

MuzzleFlashLight AirplaneMuzzleFlash(const WeaponType* weapon) {
  using namespace aircraft_muzzle_flash;
  // The leading 0 is the smoke time, so an airplane's shot makes no smoke with or without a weapon
  // type.
  if (weapon == nullptr) return MuzzleFlashLight{0.0f, kPlainSeconds, kPlainIntensity};
  return MuzzleFlashLight{0.0f, weapon->FireLightDuration(), weapon->FireLightIntensity()};
}

MuzzleFlashLight HelicopterMuzzleFlash(const WeaponType* weapon) {
  using namespace aircraft_muzzle_flash;
  if (weapon == nullptr) return MuzzleFlashLight{kPlainSeconds, kPlainSeconds, kPlainIntensity};
  return MuzzleFlashLight{weapon->FireSmokeDuration(), weapon->FireLightDuration(), weapon->FireLightIntensity()};
}

void StartMuzzleFlash(WeaponsState& weapons, const MuzzleFlashLight& light, Time now, float (*random)()) {
  // Without fire effects only the light and smoke are skipped; the fire time and flash texture
  // below are still updated.
  if (weapons.fireEffects != nullptr) {
    weapons.fireEffects->StartAfterShot(light.smokeSeconds, light.lightSeconds, light.lightIntensity, false);
  }
  weapons.mGunFireTime = now;
  weapons.mGunFirePhase = Soldier::NextFlashVariant(weapons.mGunFirePhase, random);
}
