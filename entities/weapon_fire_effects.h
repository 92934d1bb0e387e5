#pragma once
// The fire effects a weapons state owns: the gun fire, the gun clouds, the
// muzzle light and the machine-gun clouds, each loaded from its class of
// the owner's type and saved with the state. The effects layer makes the
// real sources; until it installs its maker the stand-in keeps nothing,
// saves nothing and says so once.

#include <memory>

#include "banks/streams/load_save_error.h"
#include "core/math/vector3.h"

class ParamArchive;
class ParamEntry;

class WeaponFireEffects {
 public:
  // What the gun fire and the two cloud sources are built with.
  static constexpr float kSourceParameter = 0.05f;

  virtual ~WeaponFireEffects() = default;
  // Each source from the owner type's class of its name ("GunFire",
  // "GunClouds", "MGunClouds"); a missing class leaves it empty.
  virtual void Load(const ParamEntry& ownerType);
  // "gunFire", "gunClouds", "mGunFire", "mGunClouds", in that order.
  virtual LSError Serialize(ParamArchive& archive) { return LSOK; }

  // A round left the muzzle: the gun clouds run for `smokeSeconds` (0 or
  // less: none) and, with both light values above 0, the muzzle light
  // flickers for three times `lightSeconds`, dimmed through an optic.
  virtual void StartAfterShot(float smokeSeconds, float lightSeconds, float lightIntensity, bool dim) {}
  // A cannon's shot: the gun fire runs for `seconds`.
  virtual void StartGunFire(float seconds) {}
  // Whether a source still runs: only then is Simulate needed.
  virtual bool IsActive() const { return false; }
  // One step of every running source at the muzzle, moving with the shooter.
  virtual void Simulate(const Vector3& muzzle, const Vector3& velocity, float deltaT) {}
};

using WeaponFireEffectsMaker = std::unique_ptr<WeaponFireEffects> (*)();

// A new set from the installed maker, or the stand-in; never null.
std::unique_ptr<WeaponFireEffects> MakeWeaponFireEffects();
// Installing null goes back to the stand-in.
void InstallWeaponFireEffectsMaker(WeaponFireEffectsMaker maker);
