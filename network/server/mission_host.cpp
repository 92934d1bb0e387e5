#include "network/server/mission_host.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

void ReportInterimHost() {
  ReportMissingStep("Load missions (the built-in empty mission stands in)");
}

}  // namespace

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
