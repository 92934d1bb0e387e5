/*
 * Answers the mission cycle from memory, with no mission files read. LoadDescription decides by
 * name alone and leaves its verdict in loaded_, which LoadMainMission and StartMission then
 * return, so it has to come before them. The world it is given is also what the next listing
 * shows.
 */
#include "network/server/mission_host.h"

#include <utility>

#include "app/app_links.h"
#include "app/difficulty.h"
#include "network/server/game_services.h"

namespace {

void ReportInterimHost() {
  ReportMissingStep("Load missions (the built-in empty mission stands in)");
}

// The header's row of a level: its name, the 20 flags in their order and
// the extended-info flag that follows them.
MissionDifficulty RowOf(const DifficultyRecord& record) {
  // The settings hold 21 flags against the header's 20: indexes 0 to 19 are copied by the loop and
  // index 20 becomes extendedInfoType. A flag added on one side alone stops the build here.
  static_assert(kDifficultyFlagCount == kMissionDifficultyFlagCount + 1);
  MissionDifficulty row;
  row.name = record.name;
  for (int i = 0; i < kMissionDifficultyFlagCount; ++i) {
    row.flags[static_cast<size_t>(i)] = record.flags[i] ? 1 : 0;
  }
  row.extendedInfoType = record.flags[kMissionDifficultyFlagCount] ? 1 : 0;
  return row;
}

}  // namespace

// Only a reference is kept, so the settings must outlive the host.
BuiltInEmptyMissionHost::BuiltInEmptyMissionHost(const DifficultySettings& difficulties)
    : settings_(difficulties) {}

BuiltInEmptyMissionHost::BuiltInEmptyMissionHost()
    : BuiltInEmptyMissionHost(TheDifficultySettings()) {}

const std::vector<MissionDifficulty>& BuiltInEmptyMissionHost::Difficulties() const {
  std::vector<MissionDifficulty> rows;
  rows.reserve(settings_.Records().size());
  for (const DifficultyRecord& record : settings_.Records()) rows.push_back(RowOf(record));
  // Replaced only on a difference, so references to rows handed out earlier stay valid until a
  // level changes.
  if (rows != difficulties_) difficulties_ = std::move(rows);
  return difficulties_;
}

int32_t BuiltInEmptyMissionHost::CurrentDifficulty() const {
  return settings_.SelectedIndex();
}

std::vector<MPMissionEntry> BuiltInEmptyMissionHost::EnumerateMPMissions() {
  ReportInterimHost();
  MPMissionEntry entry;
  entry.name = kBuiltInEmptyMission;
  entry.world = world_;
  entry.displayName = "Empty mission";
  return {entry};
}

MissionLocation BuiltInEmptyMissionHost::Locate(const std::string& name, const std::string&) {
  ReportInterimHost();
  MissionLocation location;
  if (name == kBuiltInEmptyMission) location.source = MissionSource::BuiltIn;
  return location;
}

bool BuiltInEmptyMissionHost::LoadDescription(const std::string& world, const std::string& name,
                                              const std::string&) {
  // Set before the early return: a failed load also drops the previous mission and its
  // description, but keeps world_.
  loaded_ = name == kBuiltInEmptyMission;
  description_ = MissionDescription{};
  if (!loaded_) return false;
  world_ = world;
  description_.serverName = name;
  return true;
}

IMissionHost& TheBuiltInMissionHost() {
  static BuiltInEmptyMissionHost host;
  return host;
}

IMissionHost& ServerGameServices::Missions() const {
  return missions ? *missions : TheBuiltInMissionHost();
}
