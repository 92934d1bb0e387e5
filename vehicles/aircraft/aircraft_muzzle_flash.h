#pragma once
// What a gun shot of an aircraft shows to a camera near it: the muzzle's
// light (and, for a helicopter, its smoke) as the weapon type sets them or
// as a plain gun's without one, and the flash stamped on the weapons state
// with a flash texture other than the last shot's. Only a drawn scene has
// a camera to be near: on a server nothing asks for it.

#include "core/time.h"

class WeaponType;
class WeaponsState;

struct MuzzleFlashLight {
  // 0 or less: no smoke.
  float smokeSeconds = 0.0f;
  float lightSeconds = 0.0f;
  float lightIntensity = 0.0f;
};

// The airplane's: the weapon type's light, else 0.1 s at 0.06; no smoke.
MuzzleFlashLight AirplaneMuzzleFlash(const WeaponType* weapon);
// The helicopter's: the weapon type's light and smoke, else 0.1 s of each
// at 0.06.
MuzzleFlashLight HelicopterMuzzleFlash(const WeaponType* weapon);

// The flash starts at `now`: the weapons state's fire effects (when it has
// them) run the light and smoke, the fire time the model's flash section
// shows by is stamped, and a flash texture 0 to 2 other than the last is
// drawn with `random` (0 ... 1).
void StartMuzzleFlash(WeaponsState& weapons, const MuzzleFlashLight& light, Time now, float (*random)());
