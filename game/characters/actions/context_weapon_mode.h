#pragma once
// The weapon mode a reload or bow context holds (weapon, muzzle, mode),
// with its saved form, and what the contexts ask of the weapons layer
// about it. Until the weapons layer installs its answers, a reload does
// nothing, no weapon is a bow and a draw changes nothing, each said once
// in the report log.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "entities/weapons_state.h"
#include "objects/object_link.h"

class EntityAI;
class Man;
class ParamArchive;

class ContextWeaponMode {
 public:
  ContextWeaponMode() = default;
  explicit ContextWeaponMode(const WeaponMode& mode);

  EntityAI* Weapon() const;
  int32_t Muzzle() const { return muzzle_; }
  int32_t Mode() const { return mode_; }
  WeaponMode Get() const { return WeaponMode{Weapon(), muzzle_, mode_}; }
  bool IsValid() const { return Get().IsValid(); }
  // No weapon, muzzle -1, mode -1.
  bool IsDefault() const;
  void Reset() { *this = ContextWeaponMode(); }
  // The member class "weapon": "weapon" (its link, second pass), "muzzle"
  // and "mode". Not written in the default state; a missing class loads
  // the default.
  LSError Serialize(ParamArchive& archive, const char* name);

 private:
  ObjectLink weapon_;
  int32_t muzzle_ = -1;
  int32_t mode_ = -1;
};

class ContextWeaponSteps {
 public:
  virtual ~ContextWeaponSteps() = default;
  // The muzzle is reloaded (with the chamber, or a magazine) at once.
  virtual void ReloadMuzzle(Man& character, const WeaponMode& mode, bool chamber, int32_t limit);
  // The weapon's reload starts with the muzzle type's reload description.
  virtual void StartReload(Man& character, const WeaponMode& mode);
  // The reload phase the move follows; may set finished. Negative leaves
  // the move's own phase.
  virtual float ReloadPhase(Man& character, const WeaponMode& mode, float phase, bool& finished, float time,
                            bool chamber, int32_t limit);
  virtual bool IsBow(const WeaponMode& mode) const;
  // The character's current weapon mode; the person's firing weapon until
  // the weapons layer answers.
  virtual WeaponMode CurrentMode(const Man& character) const;
  // The muzzle's draw starts (true) or ends (false).
  virtual void SetDrawing(Man& character, const WeaponMode& mode, bool drawing);
  // The mode's type fires while the input is held.
  virtual bool FiresWhileHeld(const WeaponMode& mode) const;
  virtual bool HasCartridge(const WeaponMode& mode) const;
  // The mode has a muzzle type: a firearm.
  virtual bool HasMuzzleType(const WeaponMode& mode) const;
  // The character's fire attempt with the mode and no target.
  virtual void Fire(Man& character, const WeaponMode& mode);
};

ContextWeaponSteps& CurrentContextWeaponSteps();
// Null restores the stand-in; the previous is returned.
ContextWeaponSteps* InstallContextWeaponSteps(ContextWeaponSteps* steps);
