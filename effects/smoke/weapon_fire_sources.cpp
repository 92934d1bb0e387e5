/*
 * Groups the fire, smoke and light sources at a weapon's muzzle so that its owner can handle them
 * as one. Load configures them from the owner's class, the two start methods set some of them off
 * for a shot, and Simulate then moves them all along with the muzzle. IsActive tells whether any
 * of them still has something to do.
 */
#include "effects/smoke/weapon_fire_sources.h"

#include "config/param_archive.h"
#include "config/param_entry.h"

namespace weapon_fire_sources {
namespace {

// An absent entry, or one that is not a class, leaves the source as it was.
void LoadFrom(const ParamEntry& ownerType, const char* name, DustSource& source) {
  const ParamEntryPtr cls = ownerType.FindEntry(name);
  if (cls.IsValid() && cls->IsClass()) source.Load(cls);
}

}  // namespace
}  // namespace weapon_fire_sources

WeaponFireSources::WeaponFireSources()
    : gunFire(kSourceParameter), gunClouds(kSourceParameter), mGunClouds(kSourceParameter) {}

void WeaponFireSources::Load(const ParamEntry& ownerType) {
  if (!ownerType.IsClass()) return;
  weapon_fire_sources::LoadFrom(ownerType, "MGunClouds", mGunClouds);
  weapon_fire_sources::LoadFrom(ownerType, "GunClouds", gunClouds);
  weapon_fire_sources::LoadFrom(ownerType, "GunFire", gunFire);
}

LSError WeaponFireSources::Serialize(ParamArchive& archive) {
  if (const LSError error = archive.SerializeObjectDef("gunFire", gunFire, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeObjectDef("gunClouds", gunClouds, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeObjectDef("mGunFire", mGunFire, 1); error != LSOK) return error;
  return archive.SerializeObjectDef("mGunClouds", mGunClouds, 1);
}

// Smoke and light are independent, and a value of 0 or below skips its part without stopping a
// source already running. The light needs both a duration and an intensity.
void WeaponFireSources::StartAfterShot(float smokeSeconds, float lightSeconds, float lightIntensity, bool dim) {
  if (smokeSeconds > 0.0f) gunClouds.Start(smokeSeconds);
  if (lightSeconds > 0.0f && lightIntensity > 0.0f) mGunFire.Start(lightSeconds, lightIntensity, true, dim);
}

void WeaponFireSources::StartGunFire(float seconds) {
  if (seconds > 0.0f) gunFire.Start(seconds, 1.0f, false);
}

bool WeaponFireSources::IsActive() const {
  // The light inside gunFire is stepped separately in Simulate, so it is asked separately too; it
  // may still be active when the fire is not.
  return gunFire.IsActive() || gunFire.lightSource.IsActive() || gunClouds.IsActive() || mGunFire.IsActive() ||
         mGunClouds.IsActive();
}

void WeaponFireSources::Simulate(const Vector3& muzzle, const Vector3& velocity, float deltaT) {
  constexpr float kFullIntensity = 1.0f;
  gunFire.Simulate(muzzle, velocity, kFullIntensity, deltaT);
  gunFire.lightSource.Simulate(muzzle, deltaT);
  gunClouds.Simulate(muzzle, velocity, kFullIntensity, deltaT);
  // Unlike the cloud sources, this one takes neither velocity nor intensity; its intensity was
  // given at the start.
  mGunFire.Simulate(muzzle, deltaT);
  mGunClouds.Simulate(muzzle, velocity, kFullIntensity, deltaT);
}

std::unique_ptr<WeaponFireEffects> MakeWeaponFireSources() { return std::make_unique<WeaponFireSources>(); }
