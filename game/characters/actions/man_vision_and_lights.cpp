// Night and thermal vision, the weapon's light and laser as the character's
// weapons and seat change, and the hooks of getting into and out of a
// vehicle.

#include "entities/scene_overlays.h"
#include "game/characters/actions/man_user_action_links.h"
#include "game/characters/man/man.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

bool Man::CanUseNightVision() const {
  // The local player's ruined character sees no more through its goggles.
  if (IsLocalPlayerPerson() && IsDead()) return false;
  return hasNVGoggles;
}

void Man::RefreshNightVisionEquipment() {
  hasNVGoggles = FindWeapon(kWeaponSimulationNVGoggles) != nullptr;
  if (!hasNVGoggles) nvg = false;
}

void Man::ToggleVisionMode() {
  WeaponsState& weapons = *GetWeaponsState();
  const bool throughOptics = Brain() != nullptr && CameraKindInEffect() == SoldierWorld::kOpticsCamera &&
                             !UnitInVehicle() && weapons.HasVisionModes() && !IsDead();
  if (throughOptics) {
    weapons.CycleVisionMode();
    if (weapons.GetVisionModeCount() >= 2) CurrentManUserActionLinks().MaskVisionSwitch(*this);
    return;
  }
  flir = false;
  if (CanUseNightVision()) nvg = !nvg;
}

void Man::UpdateIRLaserBeam() {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  const MuzzleType* const muzzle =
      !IsDestroyed() && IsIRLaserOn(mode) ? GetMuzzleType(mode) : nullptr;
  Matrix4 proxy;
  if (muzzle == nullptr || !GetWeaponProxyTransform(ManState(), mode, proxy)) {
    TheSceneOverlays().SetIRLaser(this, false, Vector3(), Vector3());
    return;
  }
  const Matrix4 laser = ManState().Transform() * proxy;
  TheSceneOverlays().SetIRLaser(this, true, laser.TransformPoint(muzzle->irLaserPos),
                                laser.TransformDirection(muzzle->irLaserDir).Normalized());
}

void Man::OnWeaponChanged() {
  RefreshNightVisionEquipment();
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (!IsWeaponLightOn(mode)) SwitchLightOff();
  if (!IsIRLaserOn(mode)) SetIRLaser(false);
  UpdateJoinedRegistration();
}

void Man::OnWeaponRemoved() {
  RefreshNightVisionEquipment();
  SwitchLightOff();
  SetIRLaser(false);
  UpdateJoinedRegistration();
}

void Man::OnWeaponsCleared() {
  SwitchLightOff();
  SetIRLaser(false);
  UpdateJoinedRegistration();
}

void Man::OnEnterVehicle() {
  // The weapon's proxy is not kept in the visual state: its transform is
  // found from the pose whenever it is asked for.
  SetIRLaser(false);
  SwitchLightOff();
  UpdateJoinedRegistration();
  if (UnitInVehicle()) NotifyVehicleCrewEntered();
}

void Man::OnLeaveVehicle(bool first, bool second) {
  leftVehicle = true;
  if (UnitInVehicle()) NotifyVehicleCrewLeft(first, second);
}
