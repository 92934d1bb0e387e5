#pragma once
// Walks over the mod list and the start-up steps that work on every mod: the
// start-up skip key, the core data banks and the mods' string tables.

#include <string>

class BankModList;
class ModList;
class ModEntry;
struct ModLists;

// Calls step with each mod of the list in order until one answers true,
// then once with null (the base game) unless one did; whether a step
// answered true.
using ModStep = bool (*)(ModEntry* mod, void* context);
bool ForEachModUntil(BankModList& list, ModStep step, void* context);

// Holding the start-up skip key ignores the launcher's mod choice. A server
// has no keyboard of its own: the key is never held here.
void CheckStartupSkipKey(ModLists& lists);

// Closes every open bank, then opens the banks of dataFolder (the "dta"
// option) inside every mod of the installed list and inside the game folder.
void MountCoreDataBanks(const std::string& dataFolder);

// Loads the string tables of a mod, or of the base game for null. A mod
// without a name, or whose folder was not found, is skipped (false).
bool LoadModStringtablesFor(const ModEntry* mod);
// The string tables of every mod of the list and of the base game. The
// tables keep the first text loaded for a key, so the mods go from the last
// in load order to the first and the base game last: a later mod's text
// wins over an earlier one's and every mod's over the game's.
void LoadStringtablesInLoadOrder(const ModList& mods);

// The string-table loader of the input and UI layer. The base object puts a
// mod's "stringtable.csv" in its folder (the base game: none) into "Global".
class ModStringtableLoader {
 public:
  virtual ~ModStringtableLoader() = default;
  // Null stands for the base game; true when tables were loaded.
  virtual bool Load(const ModEntry* mod);
};
// The installed loader; the base object until one is installed.
ModStringtableLoader& TheModStringtableLoader();
// Installs a loader (null: the base object) and returns the one installed
// before (null when it was the base object).
ModStringtableLoader* InstallModStringtableLoader(ModStringtableLoader* loader);
