#pragma once
// The missions layer's side of a World save: the running mission's files
// are written with the World, and a load selects that mission again, reads
// its description and loads its main part; the addons a save names are
// checked against the configuration, and the saved games lie in the
// current mission's save folder. A saved game is outside input: every name
// it gives passes the mission location's checks, and a parameters file
// it names must be a relative path that stays inside the data.

#include <string>

#include "world/world_save.h"

class MissionWorldSaveServices final : public WorldSaveServices {
 public:
  SavedMissionFiles MissionFiles() const override;
  void LoadMission(const SavedMissionFiles& files, const std::string& worldShortName, bool networked) override;
  void CheckMissionAddons(const AutoArray<RString>& addons) override;
  std::string SaveDirectory() const override;
};

// A relative path without a drive, a leading separator or a ".." part.
bool IsSafeSavedParametersPath(const std::string& path);

// Installs the process's one object as the World's save services.
void InstallMissionWorldSave();
