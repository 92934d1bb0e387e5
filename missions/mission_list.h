#pragma once
// The multiplayer missions installed on the server, listed without loading
// any of them: the classes of CfgMissions >> MPMissions whose "directory"
// names a mission folder (usually inside a mounted bank). Each mission's
// header is read quickly from its folder: the "Header" class of
// "description.ext", the briefing name and description of "mission.sqm",
// and the overview page, with the mission's "stringtable.csv" loaded as the
// table "Mission" so that briefing texts can be localized.

#include <cstdint>
#include <string>
#include <vector>

#include "banks/stringtable/localized_string.h"

class ParamEntry;

// Where a listed mission was found: a class of CfgMissions >> MPMissions.
inline constexpr int32_t kConfiguredMissionPlacement = 2;
// At most this many members of MPMissions or of a "condition" array are
// looked at; the rest are refused with one line.
inline constexpr int kMaxListedMembers = 4096;
// Paths built for a mission's files are refused beyond this length.
inline constexpr size_t kMaxMissionPathLength = 1023;

struct MissionListEntry {
  int32_t placement = kConfiguredMissionPlacement;
  std::string gameType = "Unknown";
  std::string missionName;
  std::string worldName;
  std::string overviewFile;
  LocalizedString description;
  LocalizedString displayName;
  // -1: not given.
  int32_t minPlayers = -1;
  int32_t maxPlayers = -1;
  int32_t bandwidthPerClient = -1;
  int32_t playerCountMultipleOf = -1;
};

using MissionList = std::vector<MissionListEntry>;

// Empties the list and fills it from CfgMissions >> MPMissions, in member
// order, under a loading progress. A member with a "condition" naming an
// addon that is not loaded, or whose "directory" has no ".", is left out.
void EnumerateMPMissions(MissionList& list);

// Reads the header of the mission "name" ("mission.world") whose folder is
// `directory` and appends an entry; nothing is appended when the name has
// no "." or nothing before its last one, or when the folder's paths would
// be longer than 1023 bytes (refused with a line). A configuration class
// given with a "briefingName" names the mission over its mission file.
void AddMissionEntry(const std::string& name, const std::string& directory, int32_t placement,
                     MissionList& list, const ParamEntry* missionClass);

// The briefing name of the mission whose folder or bank ("<path>.pbo" on
// disk) is at `path` (without extension); the last part of the path, kind
// 0, when it names none.
LocalizedString FindMissionBriefingName(const std::string& path);
std::string FindMissionBriefingNameText(const std::string& path);
LocalizedString ReadMissionBriefingName(bool isFolder, const std::string& path);

// The overview page of the mission folder `directory` (ending with a
// backslash): "overview.<language>.html", else "overview.html"; empty when
// neither exists.
std::string FindOverviewFile(const std::string& directory);
