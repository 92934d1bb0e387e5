#pragma once
// What the reload and bow contexts and the bow and fire input ask of the
// character's weapons, answered on its weapons state and the mode's muzzle.
// Tests install their own answers to watch the contexts alone.

#include <cstdint>

#include "entities/weapons_state.h"

class Man;

class ContextWeaponSteps {
 public:
  virtual ~ContextWeaponSteps() = default;
  // The muzzle's wanted magazine (or, with `chamber`, cartridge) goes in
  // at once. The weapons layer takes no limit of its own.
  virtual void ReloadMuzzle(Man& character, const WeaponModePtr& mode, bool chamber, int32_t limit);
  // A new reload action of the muzzle starts from its beginning.
  virtual void StartReload(const WeaponModePtr& mode);
  // The phase the reload move jumps to (negative: its own), with the
  // magazine put in once the move passes `attachPhase`, which sets
  // `finished`.
  virtual float ReloadPhase(Man& character, const WeaponModePtr& mode, float phase, bool& finished,
                            float attachPhase, bool chamber, int32_t limit);
  // The mode's weapon type is a bow.
  virtual bool IsBow(const WeaponModePtr& mode) const;
  virtual WeaponModePtr CurrentMode(const Man& character) const;
  // The muzzle's string is drawn (true) or let go (false).
  virtual void SetDrawing(const WeaponModePtr& mode, bool drawing);
  // The mode's type fires while the input is held.
  virtual bool FiresWhileHeld(const WeaponModePtr& mode) const;
  virtual bool HasCartridge(const WeaponModePtr& mode) const;
  // The mode has a muzzle type: a firearm.
  virtual bool HasMuzzleType(const WeaponModePtr& mode) const;
  // The character's fire attempt with the mode and no target.
  virtual void Fire(Man& character, const WeaponModePtr& mode);
};

ContextWeaponSteps& CurrentContextWeaponSteps();
// Null goes back to the weapons state's answers; the previous is returned.
ContextWeaponSteps* InstallContextWeaponSteps(ContextWeaponSteps* steps);
