#pragma once
// The configuration of the game: the core configuration from the first mod
// that has one (or the game's own), then every addon bank's configuration,
// checked for its patch declarations ("CfgPatches"), ordered by the addons
// each requires and merged into the global configuration as updates.

#include <memory>
#include <string>
#include <vector>

#include "core/strings/rstring.h"

class ModEntry;
class ParamFile;
class QFBank;
struct AddonSource;
struct FolderEntry;

// Patch name (a class of "CfgPatches", compared with case) to the bank
// prefix that declared it first. Lives for the whole process.
class PatchRegistry {
 public:
  struct Entry {
    RString name;
    RString prefix;
  };

  // False, keeping the first, when the name is already registered.
  bool Add(const RString& name, const RString& prefix);
  // The entry of the name, or a shared empty entry.
  const Entry& Find(const char* name) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

PatchRegistry& ThePatchRegistry();

// Parsed addon configurations waiting to be merged; each file's name is the
// path it was read from.
using AddonConfigList = std::vector<std::unique_ptr<ParamFile>>;
AddonConfigList& TheAddonConfigs();

// Loads "bin\config.cpp" or "bin\config.bin" of a mod (from its folder when
// file patching is allowed, else from its bank with the prefix "bin\"), or of
// the game for null, into the global configuration; true once one is loaded.
bool LoadCoreConfig(const ModEntry* mod, ParamFile& global);

// For each prefix: its "stringtable.csv" into the named table, then its
// "config.cpp" or "config.bin" (banks first) parsed and, when it declares
// patches, appended to target.
void ReadAddonConfigFiles(const std::vector<RString>& prefixes, const char* package,
                          AddonConfigList& target, PatchRegistry& patches);
// False when the configuration declares no patches; a patch declared before
// keeps its first prefix ("Conflicting addon %s in '%s', previous definition
// in '%s'").
bool RegisterAddonPatches(const RString& prefix, const ParamFile& config, PatchRegistry& patches);
RString GetFirstPatchName(const ParamFile& config);
RString GetAddonName(const ParamFile& config);
// Whether a class of "CfgAddons" >> "PreloadAddons" lists the patch in its
// array "list" (case ignored).
bool IsPreloadAddon(const ParamFile& global, const char* patch);

// Orders the configurations (folders by name, then in passes: preload
// addons first, each after the addons it requires) and merges them into
// global in that order. Answers the merge order; a dependency cycle is
// fatal ("Circular addon dependency in '%s'") and gives an empty order.
std::vector<const ParamFile*> CheckAddonDependencies(AddonConfigList& configs, ParamFile& global);

// The merged addons (patch name and the file that declared it) for the
// crash information; filled once at start-up and never changed after, so
// that a crash report may read it without locks.
const AddonSource* LoadedAddons(size_t& count);

// A folder-walk action: appends the path of every file (not folder) named
// "config.cpp" (case ignored) to the std::vector<std::string> behind
// context. Always false, so that the walk goes on.
bool CollectConfigCpp(const FolderEntry& entry, void* context);
// Adds an opened bank to the process's bank list.
void RegisterOpenedBank(QFBank& bank);
