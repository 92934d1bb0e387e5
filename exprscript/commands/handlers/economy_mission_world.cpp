#include "exprscript/commands/handlers/economy_mission_world.h"

#include "missions/mission_location.h"

std::string MissionEconomyWorld::MissionName() const {
  return CurrentMissionLocation().missionName;
}

std::string MissionEconomyWorld::WorldName() const {
  return CurrentMissionLocation().worldName;
}

void InstallMissionEconomyWorld() {
  static MissionEconomyWorld world;
  InstallEconomyWorld(&world);
}
