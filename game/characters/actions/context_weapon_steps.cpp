/*
 * Answers the contexts' weapon questions by resolving a mode to its muzzle, its type or the
 * character's weapons state, and acting on that. A mode without a muzzle or type gets a harmless
 * answer: nothing is changed, or the result is false. Callers go through
 * CurrentContextWeaponSteps, which prefers installed steps to the shared default.
 */
#include "game/characters/actions/context_weapon_steps.h"

#include <atomic>

#include "entities/turret_context.h"
#include "game/characters/man/man.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

// The limit is ignored here; only ReloadPhase passes it on. A character without a weapons state
// reloads nothing.
void ContextWeaponSteps::ReloadMuzzle(Man& character, const WeaponModePtr& mode, bool chamber, int32_t) {
  if (WeaponsState* const weapons = character.GetWeaponsState()) {
    EntityReloadMuzzle(character, *weapons, mode, true, chamber);
  }
}

void ContextWeaponSteps::StartReload(const WeaponModePtr& mode) {
  // A reload action cut short leaves its phase behind; the attach point of
  // this one is measured from 0.
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->reloadActionPhase = 0.0f;
}

float ContextWeaponSteps::ReloadPhase(Man& character, const WeaponModePtr& mode, float phase, bool& finished,
                                      float attachPhase, bool chamber, int32_t limit) {
  // The address of finished is handed on, so the caller's own flag changes when the magazine goes
  // in, and its OnPerform then skips the second load.
  return mode.UpdateReloadPhase(phase, &character, &finished, attachPhase, chamber, limit);
}

bool ContextWeaponSteps::IsBow(const WeaponModePtr& mode) const {
  const WeaponType* const type = GetWeaponType(mode);
  return type != nullptr && type->IsBow();
}

WeaponModePtr ContextWeaponSteps::CurrentMode(const Man& character) const {
  return character.Weapons().CurrentWeapon();
}

void ContextWeaponSteps::SetDrawing(const WeaponModePtr& mode, bool drawing) {
  // The draw is all or nothing here: 1 when drawn, 0 when let go, with no steps between.
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->bowDraw = drawing ? 1.0f : 0.0f;
}

bool ContextWeaponSteps::FiresWhileHeld(const WeaponModePtr& mode) const {
  const WeaponModeType* const type = GetModeType(mode);
  return type != nullptr && type->autoFire;
}

bool ContextWeaponSteps::HasCartridge(const WeaponModePtr& mode) const { return !ModeCannotFire(mode); }

bool ContextWeaponSteps::HasMuzzleType(const WeaponModePtr& mode) const { return GetMuzzleType(mode) != nullptr; }

void ContextWeaponSteps::Fire(Man& character, const WeaponModePtr& mode) {
  // The context is built for this one shot with the character as gunner, and lives only until the
  // call returns.
  TurretContextEx context;
  context.gunner = &character;
  context.weapons = character.GetWeaponsState();
  character.Fire(context, mode, nullptr, false);
}

namespace context_weapon_steps {
namespace {

ContextWeaponSteps& WeaponsStateSteps() {
  // Built on first use, so it is ready even for a call made while other static objects are still
  // being set up.
  static ContextWeaponSteps steps;
  return steps;
}

std::atomic<ContextWeaponSteps*> gInstalledSteps{nullptr};

}  // namespace
}  // namespace context_weapon_steps

ContextWeaponSteps& CurrentContextWeaponSteps() {
  // The acquire pairs with the exchange in InstallContextWeaponSteps, so a thread that sees the
  // new pointer also sees the steps fully built.
  ContextWeaponSteps* const steps = context_weapon_steps::gInstalledSteps.load(std::memory_order_acquire);
  return steps != nullptr ? *steps : context_weapon_steps::WeaponsStateSteps();
}

ContextWeaponSteps* InstallContextWeaponSteps(ContextWeaponSteps* steps) {
  return context_weapon_steps::gInstalledSteps.exchange(steps, std::memory_order_acq_rel);
}
