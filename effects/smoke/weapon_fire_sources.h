#pragma once
// The fire effects of a weapons state made real: the gun fire, the gun
// clouds, the muzzle light and the machine-gun clouds, read from the owner
// type's "GunFire", "GunClouds" and "MGunClouds" classes and saved with the
// state.

#include <memory>

#include "effects/smoke/cloudlet_source.h"
#include "entities/weapon_fire_effects.h"

class WeaponFireSources final : public WeaponFireEffects {
 public:
  WeaponFireSources();

  // A class missing from the owner type leaves its source as made.
  void Load(const ParamEntry& ownerType) override;
  // Each as an object with its defaults: "gunFire", "gunClouds", "mGunFire"
  // (the muzzle light), "mGunClouds".
  LSError Serialize(ParamArchive& archive) override;
  void StartAfterShot(float smokeSeconds, float lightSeconds, float lightIntensity, bool dim) override;
  // At full intensity, without flicker.
  void StartGunFire(float seconds) override;
  bool IsActive() const override;
  // The clouds emit at full intensity while they run.
  void Simulate(const Vector3& muzzle, const Vector3& velocity, float deltaT) override;

  WeaponFireSource gunFire;
  WeaponCloudsSource gunClouds;
  WeaponLightSource mGunFire;
  WeaponCloudsSource mGunClouds;
};

// What the weapons state makes its fire effects with.
std::unique_ptr<WeaponFireEffects> MakeWeaponFireSources();
