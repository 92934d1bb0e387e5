#pragma once
// The script command that takes a person's items away: every item the
// person carries (its cargo tree and its hands) that has no type or is one
// of the carried devices goes, each with whatever it holds, through the
// inventory's deletion, so that the carrying person and the clients are
// told.

#include "bindings/commands/handlers/object_command_seams.h"

namespace game {

class WeaponsScriptPersonInventory final : public ScriptPersonInventory {
 public:
  // Nothing for an object that is no person.
  void RemoveAllItems(Object& person) override;
};

// Installs the removal for the program's life.
void InstallWeaponsScriptPersonInventory();

}  // namespace game
