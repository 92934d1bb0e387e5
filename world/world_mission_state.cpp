// The World's part in the start-up and in the mission cycle: the mission
// state's switches, the mission named at start-up and starting a mission.

#include "core/diagnostics.h"
#include "world/missing_step.h"
#include "world/world.h"
#include "world/world_enums.h"
#include "world/world_mission.h"
#include "world/world_mission_scripts.h"
#include "world/world_scene.h"

namespace {

MissingStepNotice openMissionNotice("Open the mission named at start-up");
MissingStepNotice missionStartNotice("Place the mission's entities and run their init statements");

}  // namespace

void World::InitMissionState(bool, bool preloadVehicles, bool useNavMesh) {
  preloadVehicles_ = preloadVehicles;
  useNavMesh_ = useNavMesh;
}

void World::OpenMission(const RString& name, const RString&) {
  openedMission_ = name;
  openMissionNotice.Report();
}

bool World::StartMission(IMission& mission) {
  // 3.
  endMode_ = 0;
  endMissionCheated_ = false;
  // 4.
  autoSaveRequest_ = false;
  loadAutoSaveRequest_ = false;
  noSavingAfter_ = false;
  savingEnabled_ = true;
  artilleryEnabled_ = true;
  enableItemsDropping_ = true;
  initScriptsStarted_ = false;
  TheWorldMissionScripts().RunInitFunctionsScript();
  // The mission's content: a scripted mission runs its script here. Placing
  // the created units and their init statements waits for the rest of the
  // mission start.
  AutoArray<VehicleInit> inits;
  mission.CreateVehicles(inits, mode_);
  missionStartNotice.Report();
  // Only a single-player game starts the mission's own scripts here; the
  // server's mission cycle starts them once this start succeeded.
  if (mode_ == kModeArcade) TheWorldMissionScripts().RunMissionInitScripts();
  // 22. Nothing of the mission's own runs yet that could report a fault.
  return true;
}
