// The two-wheeler's weapons: a turret's bullets, and the rider's own
// weapon, which only clicks.

#include "config/readers/sound_pars.h"
#include "core/diagnostics.h"
#include "entities/entity_visual_state.h"
#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"
#include "vehicles/motorcycle/motorcycle.h"

// Does nothing except on the server. Without a turret the shot is just the muzzle's click, and no
// ammunition is looked at; with one, true means that a shot was launched and processed.
bool Motorcycle::Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool) {
  if (!CurrentObjectNetwork().IsServer() || !mode.IsValid()) return false;
  if (context.turret == nullptr) {
    const TurretContext position{nullptr, nullptr, context.gunner, context.weapons};
    // A click still sounding refuses the next, so clicks never overlap. Past this check the call
    // counts as fired, even when the mode has no muzzle to take a sound from.
    if (!CanFire(position) || DrySoundPlaying()) return false;
    const MuzzleType* const muzzle = GetMuzzleType(mode);
    if (muzzle != nullptr) PlayDrySound(&muzzle->drySound);
    return true;
  }
  if (!IsReadyToFire(context, mode) || !MayContextFire(context)) return false;
  // The cast gives null both for no ammunition and for ammunition of another type, so one test
  // covers the two.
  const auto* const ammo = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
  if (ammo == nullptr) return false;
  if (ammo->simulationKind != AmmoSimulation::kBullet && ammo->simulationKind != AmmoSimulation::kSpread) {
    ErrF("%s", "Unknown ammo used.");
    return false;
  }
  ShotLaunch shot;
  shot.target = target;
  // ProcessShot gets the same launch record, so it runs only after the launch succeeded.
  if (!FireVehicleWeapon(context, mode, ammo, shot, nullptr)) return false;
  ProcessShot(context, mode, target, shot);
  return true;
}

// False only while the previous click still plays; a missing or unnamed sound starts nothing and
// still returns true.
bool Motorcycle::PlayDrySound(const SoundPars* sound) {
  if (DrySoundPlaying()) return false;
  if (sound == nullptr || sound->name.IsEmpty()) return true;
  const EntityVisualState& state = CurrentState();
  SoundStart start;
  start.name = sound->name.CStr();
  start.owner = this;
  start.position = state.Position();
  start.velocity = state.Speed();
  start.volume = sound->volume;
  start.frequency = sound->frequency;
  start.distance = sound->distance;
  drySound_ = CurrentSoundScene().Play(start);
  return true;
}

void Motorcycle::Sound(bool inside, float deltaT) {
  // The click started with the position and speed of that moment, so it has to be moved along with
  // the vehicle for as long as it plays.
  if (DrySoundPlaying()) {
    const EntityVisualState& state = CurrentState();
    drySound_->MoveTo(state.Position(), state.Speed());
    drySound_->SetMode(inside ? kSoundModeInterior : 0);
  }
  TankOrCar::Sound(inside, deltaT);
}
