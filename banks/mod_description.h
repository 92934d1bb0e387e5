#pragma once
// The keys a mod's description gives: its class under "CfgMods" in the merged
// configuration and in the mod's own "mod.cpp". The configuration layer sits
// above the banks, so it reaches this code through an installed source.

#include <memory>

#include "core/strings/rstring.h"

class ModEntry;

// One mod's class under "CfgMods".
class ModDescriptionClass {
 public:
  virtual ~ModDescriptionClass() = default;
  virtual bool Has(const char* key) const = 0;
  // A missing key is the configuration's to report; the value is then empty.
  virtual RString ReadText(const char* key) const = 0;
  virtual bool ReadBool(const char* key) const = 0;
};

// Where mod descriptions come from. The configuration layer installs its
// reader; the base object finds nothing, so no description is read.
class ModDescriptionSource {
 public:
  virtual ~ModDescriptionSource() = default;
  // "CfgMods" >> the directory name in the merged configuration, or null.
  virtual std::unique_ptr<ModDescriptionClass> FindInMergedConfig(const char* directoryName);
  // The same in the parsed file (which exists on disk), or null when it
  // cannot be parsed or has no such class.
  virtual std::unique_ptr<ModDescriptionClass> FindInFile(const char* path,
                                                          const char* directoryName);
};

// The installed source; the base object until one is installed.
ModDescriptionSource& TheModDescriptionSource();
// Installs a source (null: the base object) and returns the one installed
// before (null when it was the base object).
ModDescriptionSource* InstallModDescriptionSource(ModDescriptionSource* source);

// Reads the entry's keys from the merged configuration and then, when its
// class is there and the entry has a folder, from "<folder>\mod.cpp".
void LoadModInfo(ModEntry& entry);
// Reads the keys present in the file's class for the entry; false when the
// file does not exist or has no class for it.
bool ReadModDescription(const char* path, ModEntry& entry);
