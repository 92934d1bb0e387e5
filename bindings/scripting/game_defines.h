#pragma once
// What the game's scripts take for granted before the Game project
// compiles: the defines that select the server build and the game's named
// constants (game_constant_tables.h), registered in the script context so
// that every later module (Game, World, Mission) sees them.

#include <cstdint>
#include <string_view>

namespace zrn {
class ScriptContext;
class ScriptModule;
}  // namespace zrn

namespace game {

// The inventory slot enumeration of the item configuration, which the
// "IS_" constants read. Until the items are built none is present: every
// slot answers -1, with one report line.
class InventorySlotEnumeration {
 public:
  virtual ~InventorySlotEnumeration() = default;
  // The id of the slot of that lower-case name, -1 when there is none.
  virtual int32_t SlotId(std::string_view lowerCaseName) const = 0;
};
// Installs the enumeration (null: none present) and returns the previous.
const InventorySlotEnumeration* InstallInventorySlotEnumeration(
    const InventorySlotEnumeration* enumeration);
// The installed enumeration, or the one of no slots.
const InventorySlotEnumeration& TheInventorySlots();

// The identities of the native types the type constants name for types
// that are not engine events (the events' are their event numbers): the
// widgets continue the engine's widget identities, the user-interface
// manager and the game object follow the event numbers.
int32_t GameTypeIdentity(std::string_view constantName);

// The place of an input action in the game's input action table, matched
// without regard to case as configuration names are; -1 when it names none.
// Entity types read their user actions' "shortcut" through it.
int32_t InputActionIndexByName(const char* name);

// The Game project's before-compile hook. Registering again changes
// nothing: every constant keeps its one variable.
void RegisterGameDefines(zrn::ScriptModule& module, zrn::ScriptContext& context);

}  // namespace game
