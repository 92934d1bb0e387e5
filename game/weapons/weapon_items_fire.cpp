// The weapons layer's answers for the armed entity's firing members.

#include "entities/entity_ai.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/fire_launchers.h"
#include "game/weapons/recoil_bank.h"
#include "game/weapons/shot_processing.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_user_actions.h"
#include "game/weapons/weapons_state_ops.h"

bool GameWeaponItems::Launch(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                             LauncherKind kind, const ShotLaunch& shot) const {
  // The launcher kind comes from the caller here, while ReplayShot below passes the ammo and lets
  // that choose.
  return LaunchShot(entity, context, mode, kind, shot);
}

bool GameWeaponItems::OnFired(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                              const AmmoType* ammo, Object* target, const ShotLaunch* remote) const {
  return ShotFired(entity, context, mode, ammo, target, remote);
}

bool GameWeaponItems::ReplayShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                                 Object* target, const ShotLaunch& shot) const {
  // The cast gives null both when the mode has no next ammo and when that ammo is not an AmmoType.
  // Either way nothing is launched and the answer is false.
  const auto* const ammo = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
  if (ammo == nullptr) return false;
  // The shot is const, so the changes go into a copy. The target is replaced even when the
  // argument is null, so a target already in the shot never survives.
  ShotLaunch forced = shot;
  forced.forced = true;
  forced.target = target;
  return LaunchByAmmo(entity, context, mode, *ammo, forced);
}

bool GameWeaponItems::ProcessShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                                  Object* target, const ShotLaunch& shot) const {
  // Unlike ReplayShot, this hands the shot on as it came, with the target beside it and the forced
  // flag untouched.
  return ProcessFiredShot(entity, context, mode, target, shot);
}

// The entity and weapons parameters are unnamed because the mode already leads to the muzzle; the
// interface still asks for them.
bool GameWeaponItems::RequestMuzzleLoad(EntityAIFull&, WeaponsState&, const WeaponModePtr& mode, EntityAI& item,
                                        bool chamber) const {
  return RequestLoadOfMuzzle(mode, item, chamber);
}

bool GameWeaponItems::LoadNextMagazine(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                                       bool now) const {
  return EntityLoadNextMagazine(entity, weapons, mode, now);
}

bool GameWeaponItems::ReloadMuzzle(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode, bool now,
                                   bool chamber, int32_t) const {
  // The slot stops here: EntityReloadMuzzle has no parameter for it.
  return EntityReloadMuzzle(entity, weapons, mode, now, chamber);
}

float GameWeaponItems::GetReloadNeed(EntityAIFull& entity) const { return ReloadNeedOf(entity); }

void GameWeaponItems::ReloadAllWeapons(EntityAIFull& entity) const { ReloadEveryWeapon(entity); }

bool GameWeaponItems::SetWeaponReloadingTime(EntityAIFull& entity, Person* gunner, const char* muzzleName,
                                             float phase) const {
  return SetReloadingTime(entity, gunner, muzzleName, phase);
}

void GameWeaponItems::StartRecoil(EntityAIFull& entity, const char* name, float factor,
                                  const Vector3& modifier) const {
  StartEntityRecoil(entity, name, factor, modifier);
}

// The leading :: in the call matters. Inside the class the bare name finds this member first, with
// the same arguments, and the call would go round without end.
void GameWeaponItems::CollectWeaponActions(EntityAIFull& entity, const ActionCollector& collect,
                                           EntityAI* person) const {
  ::CollectWeaponActions(entity, collect, person);
}

std::optional<bool> GameWeaponItems::WeaponActionTexts(EntityAIFull& entity, AutoArray<RString>& texts,
                                                       const Action& action, EntityAI* person) const {
  // Needs the :: for the same reason: without it the member would call itself.
  return ::WeaponActionTexts(entity, texts, action, person);
}

bool GameWeaponItems::PerformWeaponAction(EntityAIFull& entity, const Action& action, EntityAI* person) const {
  // The :: picks the free function again. The forwards whose free function has another name, such
  // as CanUseWeaponActionsNow, do without it.
  return ::PerformWeaponAction(entity, action, person);
}

bool GameWeaponItems::CanUseWeaponActions(EntityAIFull& entity) const { return CanUseWeaponActionsNow(entity); }

void GameWeaponItems::ProcessWeaponInput(EntityAIFull& entity, const WeaponInputKeys& keys,
                                         const TurretContextEx& context) const {
  ProcessWeaponKeys(entity, keys, context);
}
