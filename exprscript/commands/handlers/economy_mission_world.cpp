#include "exprscript/commands/handlers/economy_mission_world.h"

#include "landscape/landscape.h"
#include "missions/mission_location.h"
#include "src/base_world/landscape.h"

std::string MissionEconomyWorld::MissionName() const {
  return CurrentMissionLocation().missionName;
}

std::string MissionEconomyWorld::WorldName() const {
  return CurrentMissionLocation().worldName;
}

float MissionEconomyWorld::TerrainWorldSize() const {
  const Landscape* const landscape = dynamic_cast<const Landscape*>(zrn::GetLandscape());
  if (landscape == nullptr) return 0.0f;
  const Scenery& scenery = landscape->GetScenery();
  return static_cast<float>(scenery._terrainRange) * scenery._terrainGrid;
}

void InstallMissionEconomyWorld() {
  static MissionEconomyWorld world;
  InstallEconomyWorld(&world);
}
