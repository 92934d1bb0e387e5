#pragma once
// The language packages of the base game and of each mod: the string tables
// of "bin", "languageCore" and "languageCore_H" under the mod's folder (the
// game folder for the base game), all loaded into "Global". A package
// counts as loaded when "languageCore_H" and one of the other two loaded.

#include <string>

#include "app/mods/mod_services.h"

// Directory empty: the base game's relative sources. Paths are joined with
// "/".
bool LoadModStringtables(const std::string& directory);

// The application's loader of a mod's tables, over LoadModStringtables.
class LanguagePackageLoader final : public ModStringtableLoader {
 public:
  bool Load(const ModEntry* mod) override;
};
