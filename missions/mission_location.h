#pragma once
// Which mission is current and where its folder lies: the process's one
// mission location record, the mission's description file and string table,
// and the selection of a mission by name, by configuration class or by
// directory. Mission and world names come from the configuration and from
// players' votes, so every name is checked before a path is built from it:
// no "..", no path separator, no drive, at most 79 characters.

#include <string>

#include "config/param_file.h"

class ParamEntry;

// The roots mission folders lie below.
inline constexpr const char* kMultiplayerMissionsDirectory = "mpmissions\\";
inline constexpr const char* kSingleplayerMissionsDirectory = "missions\\";
inline constexpr const char* kCutsceneMissionsDirectory = "anims\\";

// The folder names of the temporary copies of a received mission.
inline constexpr const char* kCurrentMultiplayerMission = "__cur_mp";
inline constexpr const char* kCurrentSingleplayerMission = "__cur_sp";

// The game record holds the names in 80 bytes with the terminating zero.
inline constexpr size_t kMaxMissionNameLength = 79;

// The location of the current mission. The world save stores the fields
// under these keys.
struct MissionLocationRecord {
  static constexpr const char* kUserMissionKey = "userMission";
  static constexpr const char* kDirectoryKey = "directory";
  static constexpr const char* kSubdirectoryKey = "subdirectory";
  static constexpr const char* kWorldNameKey = "worldName";
  static constexpr const char* kMissionParametersKey = "missionParameters";
  static constexpr const char* kDisplayNameKey = "missionDisplayName";

  // The root lies below the current profile's user directory.
  bool userMission = false;
  // The missions root, usually empty.
  std::string directory;
  // The folder below the root that holds mission folders, with a trailing
  // backslash ("mpmissions\").
  std::string subdirectory;
  // The mission's folder name without the world suffix.
  std::string missionName;
  std::string worldName;
  // The path of a mission parameters file, usually empty.
  std::string missionParameters;
  std::string displayName;
};

// A mission or world name is usable in a folder name: no "..", no "\" or
// "/", no ":" (drive), no control character, at most 79 characters.
bool IsSafeMissionName(const std::string& name);
// A relative folder path below a root: "\"-separated parts that are each
// safe names, ending with "\" unless empty; no leading separator or drive.
bool IsSafeMissionFolder(const std::string& folder);

// The process's record, read-only; the calls below change it.
const MissionLocationRecord& CurrentMissionLocation();

// The description tree ("description.ext") of the current mission; empty
// while the mission has none.
ParamFile& CurrentMissionDescription();

// With reset, the World is cleaned up for a new mission (its mission
// namespace emptied); then the flag and the root directory are stored. A
// root that is not a safe folder is refused with a line and an empty root
// stored.
void SetCurrentMission(bool userMission, const std::string& rootDirectory, bool reset);

// Selects the mission and reloads its description and string table. A name,
// world or subdirectory that is not safe is refused with a line naming it
// and the selection left empty; false then.
bool LoadMissionDescription(const std::string& world, const std::string& mission,
                            const std::string& subdirectory, const std::string& parametersPath,
                            const std::string& displayName, bool reset);
bool SelectMission(const std::string& world, const std::string& mission,
                   const std::string& subdirectory, bool reset);

// Splits a configured mission directory "folder\name.world" into its
// subdirectory (with the trailing backslash), mission and world. False when
// it has no backslash, no "." after the last one, or an unsafe part.
struct ConfigMissionDirectory {
  std::string subdirectory;
  std::string mission;
  std::string world;
};
bool SplitConfigMissionDirectory(const std::string& directory, ConfigMissionDirectory& out);
// Selects the mission a configuration class names by its "directory" (and
// "briefingName"); false when it selects nothing.
bool SelectConfigMission(const ParamEntry& missionClass);

void SetMissionParameters(const std::string& parametersPath, const std::string& displayName);
void SetMissionSubdirectory(const std::string& subdirectory);
// The mission name the game record shows, when it differs from the folder
// (a received mission's copy keeps the folder "__cur_mp").
void SetMissionShownName(const std::string& name);

// The mission folder of the record below the parent folder, with a trailing
// backslash; empty without a mission name.
std::string MissionDirectoryFor(const MissionLocationRecord& record, const std::string& parent);
// The current mission's folder with a trailing backslash; empty without a
// mission name.
std::string GetMissionDirectory();
std::string GetMissionBaseDirectory();
std::string GetMissionParentDirectory();
const std::string& GetMissionRootDirectory();
const std::string& GetMissionSubdirectory();
const std::string& GetMissionParametersFile();
const std::string& GetMissionDisplayName();
bool IsUserMission();
// The current profile's user folder with a trailing backslash; empty
// without a profiles folder.
std::string GetCurrentUserDirectory();

// Clears the name, subdirectory, parameters and display name, the
// description and the string table "Mission".
void ClearMissionLocation();
