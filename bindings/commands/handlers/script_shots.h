#pragma once
// The shots scripts make: a mine ("createMine") is the projectile of its
// ammunition, made by the projectile classes' factory with no shooter, so
// the World and the clients take it as any other shot.

#include "bindings/commands/handlers/object_command_seams.h"

class GameScriptShots final : public ScriptShots {
 public:
  // Null for a name that is empty, too long or no ammunition type, and for
  // an ammunition whose kind makes no projectile.
  Ref<Object> CreateForAmmo(const RString& ammo) override;
};
