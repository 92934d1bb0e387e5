// The World's part in the start-up and in the mission cycle: the mission
// state's switches, the mission named at start-up and starting a mission.

#include "core/diagnostics.h"
#include "world/missing_step.h"
#include "world/world.h"
#include "world/world_enums.h"
#include "world/world_mission.h"
#include "world/world_scene.h"

namespace {

MissingStepNotice openMissionNotice("Open the mission named at start-up");

}  // namespace

void World::InitMissionState(bool, bool preloadVehicles, bool useNavMesh) {
  preloadVehicles_ = preloadVehicles;
  useNavMesh_ = useNavMesh;
}

void World::OpenMission(const RString& name, const RString&) {
  openedMission_ = name;
  openMissionNotice.Report();
}
