#pragma once
// The list of mods the server loads, built once at start-up from the mods
// registered as installed expansions, the "beta" option, the mod search list
// (the product's default mods and the "mod" option) and the launcher's choice
// in the settings file. The list decides which folders are searched for banks
// and configuration, and in which order.

#include <string>
#include <vector>

#include "banks/mod_registry.h"

using ModRecord = ModEntry;

// What the mod list is built from.
struct ModListInputs {
  // The values of "beta"; each holds ';'-separated folders.
  std::vector<std::string> betaValues;
  // ';'-separated folders: the product's default mods, then "mod".
  std::string modSearchList;
  bool modsFromCommandLine = false;
  // The settings file holding "ModLauncherList"; empty when there is none.
  std::string settingsFile;
  // The user's documents game folder, searched after the game folder.
  std::string documentsGameFolder;
};

// Where installed expansions are registered. Linux has no registry, so the
// program's source registers none; tests put records in.
class ExpansionRegistry {
 public:
  virtual ~ExpansionRegistry() = default;
  // Appends one record per registered mod whose folder exists, with its
  // origin REGISTRY, its load-after and requires lists and its load-before
  // text.
  virtual void ReadExpansions(ModList& registered) = 0;
};

// The process's lists of mods.
struct ModLists {
  ModList registered;
  ModList beta;
  ModList launcher;
  ModList active;
  // The start-up skip key was held: the launcher list is ignored.
  bool skipLauncherList = false;
};

// The program's lists; the active list is what the bank layer walks.
ModLists& TheModLists();
// Installs the program's active list for the bank layer (and restores the
// previous list when it goes).
class InstalledModList {
 public:
  explicit InstalledModList(ModList& list);
  ~InstalledModList();
  InstalledModList(const InstalledModList&) = delete;
  InstalledModList& operator=(const InstalledModList&) = delete;

 private:
  BankModList* previous_;
};

// The installed registry; never null (without one, nothing is registered).
ExpansionRegistry& TheExpansionRegistry();
ExpansionRegistry* InstallExpansionRegistry(ExpansionRegistry* registry);

// Builds lists.active: the beta mods, then the search list from its last
// element to its first, then (when the command line named no mods) the
// launcher's choice with the registered mods.
void InitMods(ModLists& lists, const ModListInputs& inputs);
// Fills lists.registered from the registry, applies the load-before names
// and resolves the requirements.
void LoadRegisteredMods(ModLists& lists);
// Applies the settings file's "ModLauncherList" and merges the registered
// mods into lists.active.
void LoadModLauncherList(ModLists& lists, const ModListInputs& inputs);
// A record for a mod named by the command line or the search list: "%key"
// takes the registered mod of that key, any other name is a folder below
// the game folder or the documents game folder.
void LoadModFromFolder(const char* name, ModRecord& record, const ModLists& lists,
                       const ModListInputs& inputs);
// A mod whose requires list names an unregistered key cannot be disabled and
// is switched off; the key is dropped. Every mod then requires what its
// requirements require, and learns who requires it.
void ResolveModRequirements(ModList& list);

// Whether the engine path names an existing folder.
bool ModFolderExists(const std::string& enginePath);
