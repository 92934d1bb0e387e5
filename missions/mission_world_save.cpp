/*
 * Records which mission is running for a World save and brings it back on a load. MissionFiles
 * copies the current location record out; LoadMission selects the mission from such a copy,
 * filters its parameters path, reads the description and finally loads the main part. That order
 * matters, because the later steps work on the current mission the earlier ones set.
 */
#include "missions/mission_world_save.h"

#include "core/diagnostics.h"
#include "missions/mission_addons.h"
#include "missions/mission_loading.h"
#include "missions/mission_location.h"
#include "missions/save_slots.h"

bool IsSafeSavedParametersPath(const std::string& path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.front() == '/' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  // Only a whole part equal to ".." refuses the path: "a\..\b" fails at its second part, while
  // "a..b\c" passes. A trailing separator leaves an empty last part, which start == size() still
  // lets through the loop.
  while (start <= path.size()) {
    const size_t end = path.find_first_of("\\/", start);
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (const char c : path) {
    // Without the unsigned cast, bytes from 0x80 up could be negative and be taken for control
    // characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

SavedMissionFiles MissionWorldSaveServices::MissionFiles() const {
  const MissionLocationRecord& record = CurrentMissionLocation();
  SavedMissionFiles files;
  files.userMission = record.userMission;
  files.directory = record.directory.c_str();
  files.subdirectory = record.subdirectory.c_str();
  files.mission = record.missionName.c_str();
  files.missionParameters = record.missionParameters.c_str();
  files.missionDisplayName = record.displayName.c_str();
  return files;
}

// The main part loads the same way in the networked game and outside it.
void MissionWorldSaveServices::LoadMission(const SavedMissionFiles& files, const std::string& worldShortName,
                                           bool) {
  // The location is set without a reset: the load has just cleaned the
  // World up and read the world it plays on.
  SetCurrentMission(files.userMission, files.directory.CStr(), false);
  std::string parameters = files.missionParameters.CStr();
  if (!IsSafeSavedParametersPath(parameters)) {
    LstF("Saved mission parameters refused (a relative path inside the data is needed): %s", parameters.c_str());
    // Only the parameters are dropped; the mission itself still loads, without them.
    parameters.clear();
  }
  LoadMissionDescription(worldShortName, files.mission.CStr(), files.subdirectory.CStr(), parameters,
                         files.missionDisplayName.CStr(), false);
  // A save of no mission keeps the load's placeholder mission.
  if (CurrentMissionLocation().missionName.empty()) return;
  // A failure is reported and goes no further, as the method has no result to return.
  if (!LoadMainMission()) {
    LstF("Cannot load the saved game's mission %s", GetMissionDirectory().c_str());
  }
}

// The leading "::" picks the free function; without it the method would call itself without end.
// Its result is dropped here.
void MissionWorldSaveServices::CheckMissionAddons(const AutoArray<RString>& addons) { ::CheckMissionAddons(addons); }

std::string MissionWorldSaveServices::SaveDirectory() const { return GetSaveDirectory(); }

void InstallMissionWorldSave() {
  static MissionWorldSaveServices services;
  InstallWorldSaveServices(&services);
}
