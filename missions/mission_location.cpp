/*
 * Keeps the one record of the selected mission and derives its folder paths from it. A selection
 * checks the names, stores empty strings for refused ones, mirrors the names into the game
 * globals, then rereads the string table and description from the folder the record now gives.
 * That folder depends on the root and user flag too, so SetCurrentMission has to run before a
 * mission below another root is selected. Paths are composed anew on request, so a changed field
 * shows in the next path.
 */
#include "missions/mission_location.h"

#include <strings.h>

#include "app/startup_data.h"
#include "app/user_folders.h"
#include "banks/bank_registry.h"
#include "banks/fileserver/unchanged_files_scope.h"
#include "banks/stringtable/stringtable_loader.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "platform/path_resolver.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

constexpr const char* kMissionStringTable = "Mission";

// Built at the first call and shared by the functions below, so a reference that a getter hands
// out shows the values of the next selection.
MissionLocationRecord& Record() {
  static MissionLocationRecord record;
  return record;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// Does nothing while there is no World, so a mission can be selected before one exists.
void CleanUpWorldForNewMission() {
  if (World* const world = GetWorld()) world->CleanUp();
}

}  // namespace

// An empty name passes, as does one of exactly 79 characters; code that needs a name tests for
// emptiness itself, as MissionDirectoryFor does.
bool IsSafeMissionName(const std::string& name) {
  if (name.size() > kMaxMissionNameLength || name == ".") return false;
  if (name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Plain char may be signed: without the cast a byte of 0x80 or above would be negative,
    // compare below 0x20 and be refused as a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || byte < 0x20) return false;
  }
  return true;
}

bool IsSafeMissionFolder(const std::string& folder) {
  if (folder.empty()) return true;
  // The closing backslash required here lets every find in the loop succeed, so end is never npos.
  if (folder.back() != '\\') return false;
  size_t start = 0;
  while (start < folder.size()) {
    const size_t end = folder.find('\\', start);
    const std::string part = folder.substr(start, end - start);
    // A leading or doubled backslash gives an empty part, which IsSafeMissionName alone would
    // accept. "mpmissions\a\" splits into "mpmissions" (0 to 10) and "a" (11 to 12); start is then
    // 13, the size, and the loop ends.
    if (part.empty() || !IsSafeMissionName(part)) return false;
    start = end + 1;
  }
  return true;
}

const MissionLocationRecord& CurrentMissionLocation() {
  return Record();
}

ParamFile& CurrentMissionDescription() {
  static ParamFile description;
  return description;
}

void SetCurrentMission(bool userMission, const std::string& rootDirectory, bool reset) {
  if (reset) CleanUpWorldForNewMission();
  MissionLocationRecord& record = Record();
  record.userMission = userMission;
  if (IsSafeMissionFolder(rootDirectory)) {
    record.directory = rootDirectory;
  } else {
    LstF("Mission root refused (it must stay below the missions folders): %s",
         rootDirectory.c_str());
    // The previous root is dropped rather than kept, while the user flag stored above stays in
    // force.
    record.directory.clear();
  }
}

bool LoadMissionDescription(const std::string& world, const std::string& mission,
                            const std::string& subdirectory, const std::string& parametersPath,
                            const std::string& displayName, bool reset) {
  MissionLocationRecord& record = Record();
  // The three are judged together: one refused part empties world, mission and subdirectory alike,
  // so no path mixes old and new parts.
  const bool safe = IsSafeMissionName(world) && IsSafeMissionName(mission) &&
                    IsSafeMissionFolder(subdirectory);
  if (!safe) {
    LstF("Mission refused (a name of at most %zu characters without \"..\", a path separator or a "
         "drive is needed): %s.%s in \"%s\"",
         kMaxMissionNameLength, mission.c_str(), world.c_str(), subdirectory.c_str());
  }
  record.missionParameters = parametersPath;
  record.displayName = displayName;
  record.worldName = safe ? world : std::string();
  record.missionName = safe ? mission : std::string();
  GameGlobals& globals = TheGameGlobals();
  // Taken from the record, not from the arguments, so a refused name does not reach the game
  // globals.
  globals.worldName = record.worldName.c_str();
  globals.missionName = record.missionName.c_str();
  if (reset) CleanUpWorldForNewMission();
  record.subdirectory = safe ? subdirectory : std::string();

  ParamFile& description = CurrentMissionDescription();
  // Cleared ahead of the early return below, so a refused selection does not go on answering from
  // the previous mission's description.
  description.Clear();
  const std::string directory = GetMissionDirectory();
  // The folder is empty after a refusal, but also for an empty mission name, which counts as
  // accepted and returns true.
  if (directory.empty()) return safe;
  // Nothing is written while the string table and the description are read:
  // their probes take the disk's change reports once, and each file is
  // checked on disk once however many layers probe and open it.
  const platform::DiskLookupBatch lookups(platform::DiskPaths());
  const UnchangedFilesScope unchanged;
  // A folder without a readable table keeps none of the previous mission's.
  if (!LoadStringtable(kMissionStringTable, (directory + "stringtable.csv").c_str(), 0.0f, true)) {
    UnloadStringtable(kMissionStringTable);
  }
  const std::string descriptionPath = directory + "description.ext";
  // The parser's own existence check stands for a probe here; a folder
  // without a description keeps an empty, unnamed one.
  if (description.Parse(descriptionPath.c_str(), nullptr, nullptr, &ParsingNamespace()) ==
      LSNoFile) {
    description.Clear();
  }
  // True means the names were accepted; it does not tell whether a string table or description was
  // found.
  return true;
}

// Passes an empty parameters path and display name, which wipes stored ones; a caller that wants
// them sets them afterwards with SetMissionParameters.
bool SelectMission(const std::string& world, const std::string& mission,
                   const std::string& subdirectory, bool reset) {
  return LoadMissionDescription(world, mission, subdirectory, std::string(), std::string(), reset);
}

// The result is built in a local and moved out only when its parts pass, so out is untouched on
// false.
bool SplitConfigMissionDirectory(const std::string& directory, ConfigMissionDirectory& out) {
  const size_t slash = directory.rfind('\\');
  if (slash == std::string::npos) return false;
  const std::string folder = directory.substr(slash + 1);
  // The last dot separates the world, so a mission name may contain dots:
  // "missions\Night.Patrol.Isle" gives "missions\", "Night.Patrol" and "Isle".
  const size_t dot = folder.rfind('.');
  if (dot == std::string::npos) return false;
  ConfigMissionDirectory split{directory.substr(0, slash + 1), folder.substr(0, dot),
                               folder.substr(dot + 1)};
  if (!IsSafeMissionFolder(split.subdirectory) || !IsSafeMissionName(split.mission) ||
      !IsSafeMissionName(split.world)) {
    return false;
  }
  out = std::move(split);
  return true;
}

bool SelectConfigMission(const ParamEntry& missionClass) {
  const ParamEntryPtr entry = missionClass.FindEntry("directory");
  if (!entry) {
    LstF("No entry '%s'.", missionClass.GetContext("directory").CStr());
    return false;
  }
  const RString directory = entry->GetValueText();
  ConfigMissionDirectory split;
  if (!SplitConfigMissionDirectory(directory.CStr(), split)) {
    LstF("Mission directory %s of %s selects no mission", directory.CStr(),
         missionClass.GetName().CStr());
    return false;
  }
  std::string displayName;
  // The briefing name is optional: without it the display name is empty and the selection still
  // goes ahead.
  if (const ParamEntryPtr briefing = missionClass.FindEntry("briefingName")) {
    displayName = briefing->GetValueText().CStr();
  }
  return LoadMissionDescription(split.world, split.mission, split.subdirectory, std::string(),
                                displayName, true);
}

// Reloads nothing, but a non-empty path also changes the folder form that MissionDirectoryFor
// picks, and with it later mission paths.
void SetMissionParameters(const std::string& parametersPath, const std::string& displayName) {
  Record().missionParameters = parametersPath;
  Record().displayName = displayName;
}

// A refused folder empties the stored one instead of keeping the previous. The description and
// string table already read stay as they are.
void SetMissionSubdirectory(const std::string& subdirectory) {
  if (!IsSafeMissionFolder(subdirectory)) {
    LstF("Mission folder refused: %s", subdirectory.c_str());
    Record().subdirectory.clear();
    return;
  }
  Record().subdirectory = subdirectory;
}

// The record keeps the folder name, so paths do not change. LoadMissionDescription overwrites the
// shown name, so this has to be called after it.
void SetMissionShownName(const std::string& name) {
  TheGameGlobals().missionName = name.c_str();
}

// With parent "missions\", mission "Patrol" and world "Isle" the result is
// "missions\Patrol.Isle\"; with a parameters file it is "missions\Patrol\". The temporary copies
// keep the world suffix even with a parameters file.
std::string MissionDirectoryFor(const MissionLocationRecord& record, const std::string& parent) {
  if (record.missionName.empty()) return std::string();
  const bool temporaryCopy = EqualsNoCase(record.missionName, kCurrentMultiplayerMission) ||
                             EqualsNoCase(record.missionName, kCurrentSingleplayerMission);
  if (record.missionParameters.empty() || temporaryCopy) {
    return parent + record.missionName + "." + record.worldName + "\\";
  }
  return parent + record.missionName + "\\";
}

std::string GetMissionDirectory() {
  return MissionDirectoryFor(Record(), GetMissionParentDirectory());
}

std::string GetMissionBaseDirectory() {
  const MissionLocationRecord& record = Record();
  return (record.userMission ? GetCurrentUserDirectory() : std::string()) + record.directory;
}

std::string GetMissionParentDirectory() {
  return GetMissionBaseDirectory() + Record().subdirectory;
}

const std::string& GetMissionRootDirectory() { return Record().directory; }
const std::string& GetMissionSubdirectory() { return Record().subdirectory; }
const std::string& GetMissionParametersFile() { return Record().missionParameters; }
const std::string& GetMissionDisplayName() { return Record().displayName; }
bool IsUserMission() { return Record().userMission; }

std::string GetCurrentUserDirectory() {
  const std::string folder = GetUserDirectory(CurrentProfileName());
  // An empty folder stays empty, since a lone backslash would turn the paths built on it into
  // absolute ones.
  return folder.empty() ? folder : folder + "\\";
}

// The root directory, the user flag and the world name are kept, so a following selection still
// resolves below the same root.
void ClearMissionLocation() {
  MissionLocationRecord& record = Record();
  record.missionParameters.clear();
  record.displayName.clear();
  record.missionName.clear();
  record.subdirectory.clear();
  TheGameGlobals().missionName = RString();
  CurrentMissionDescription().Clear();
  UnloadStringtable(kMissionStringTable);
}
