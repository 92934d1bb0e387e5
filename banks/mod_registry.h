#pragma once
// The list of mods in use: one entry per mod with the keys its description
// gives, the name lists that order mods found in the registry (load after,
// load before, require), the ordering that reports circular dependencies,
// and each mod's content hash with the joined hash text.
//
// A mod's hash, whether computed here or declared by its description, names
// the mod's content for comparison with peers; it vouches for nothing. Only
// bank signatures do that.

#include <cstdint>

#include "banks/bank_services.h"
#include "core/containers/auto_array.h"
#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"

enum ModOrigin : int32_t {
  ModOriginConfig = 0,
  ModOriginGameDir = 1,
  ModOriginMyDocumentsDir = 2,
  ModOriginRegistry = 3,
  ModOriginNotFound = 4,
  ModOriginDefault = 5,
};

// "CONFIG", "GAME DIR", "MY DOCUMENTS DIR", "REGISTRY", "NOT FOUND",
// "DEFAULT"; ended by a row without a name.
extern const EnumName ModOriginNames[];

struct ModBank {
  RString prefix;
  RString openName;
};

// One mod. The list owns its entries by value.
class ModEntry : public BankMod {
 public:
  RString folder;
  // The path of its "mod.cpp".
  RString descriptionFile;
  // The class name under "CfgMods" and the mod's search-path entry.
  RString directoryName;
  RString name;
  RString action;
  RString actionName;
  RString picture;
  RString hash;
  bool hide = false;
  bool enabled = false;
  // Switched off by the launcher list or by a missing requirement.
  bool disabled = false;
  // A description was looked for.
  bool descriptionLookedFor = false;
  bool hasDescriptionFile = false;
  bool hidePicture = false;
  bool hideName = false;
  bool cannotBeDisabled = false;
  // A required mod is not registered.
  bool missingRequirement = false;
  // Loaded whatever the launcher list says: a beta or product default mod
  // while the command line names none, or a launcher entry of origin DEFAULT.
  bool forced = false;
  int32_t defaultValue = 0;
  ModOrigin origin = ModOriginConfig;
  // The name by which load-after, load-before and require lists refer to it.
  RString registryName;
  AutoArray<RString> loadAfter;
  AutoArray<RString> pending;
  AutoArray<RString> required;
  // The registry names of the mods this one must come before, ';'-separated.
  RString loadBeforeText;
  // The registry names of the mods that require this one.
  AutoArray<RString> requiredBy;
  bool visited = false;
  // The banks opened from its folder.
  AutoArray<ModBank> banks;

  void AddLoadAfter(const char* text);
  void AddRequired(const char* text);

  RString Folder() const override { return folder; }
  bool FolderMissing() const override { return origin == ModOriginNotFound; }
  void AddBank(const RString& prefix, const RString& openName) override;
};

// Appends the names of a ';'-separated text: each item's part after its last
// '\' and then its last '/', without surrounding white space; empty items are
// skipped, duplicates kept.
void ParseModNameList(const char* text, AutoArray<RString>& names);
// Appends the text unless an equal one (byte-exact) is there; the index of the
// appended text, or -1.
int AddUnique(AutoArray<RString>& names, const RString& text);

class ModList : public BankModList {
 public:
  // Adds a copy at the end or the front, unless an entry has the same
  // (non-empty) folder or, both being of origin CONFIG, REGISTRY, NOT FOUND or DEFAULT, the same
  // directory name (ASCII case ignored). The new index, or -1.
  int Add(const ModEntry& entry, bool atFront = false);
  // Removes count entries from index; a range outside the list reports
  // "Array index out of range" and changes nothing.
  void Delete(int index, int count = 1);
  void Clear() { entries_.Clear(); }

  int Size() const { return entries_.Size(); }
  ModEntry& operator[](int index) { return entries_[index]; }
  const ModEntry& operator[](int index) const { return entries_[index]; }

  // The first entry with that registry name (ASCII case ignored), or -1.
  int FindByRegistryName(const char* registryName) const;
  // Each named entry of the text gets the registry name among its load-after
  // names.
  void ApplyLoadBefore(const char* registryName, const char* text);
  // Adds to the entry's required names everything its required entries
  // require, recursively; the visited marks (cleared by the caller first)
  // end circular requirements. Returns the index.
  int CloseRequirements(int index);
  void ClearVisited();

  // Each entry in list order, then null for the base game.
  bool ForEachMod(Visit visit, void* context) override;

  // The hashes of all entries in list order, joined with ';'.
  const RString& JoinedHashes() const { return joinedHashes_; }
  void JoinModHashes();

 private:
  AutoArray<ModEntry> entries_;
  RString joinedHashes_;
};

// Orders the list so that every entry comes after the entries it loads
// after. Taken entries go to the end, the last free one first; a cycle
// reports "Circular registry mods dependency '%s'" once and leaves its
// entries (and those waiting for them) in front in their former order.
void SortModsByDependencies(ModList& list);

// The hash of every found mod that has none yet: the SHA-1 of the sorted
// hex texts of the stored hashes of its listed banks (in its "dta", "addons"
// and "bin" folders), as 40 lower-case hex digits; then the joined text.
void ComputeModHashes(ModList& list);

// The directory names of the entries from the last to the first, joined
// with ';'.
RString GetModSearchPaths(const ModList& list);
