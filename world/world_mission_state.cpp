// The World's part in the start-up and in the mission cycle: the physics
// definitions, the mission state's switches, the default world, switching
// worlds and starting a mission.

#include "app/freeze_watchdog.h"
#include "core/diagnostics.h"
#include "models/shape_bank.h"
#include "world/missing_step.h"
#include "world/world.h"
#include "world/world_enums.h"
#include "world/world_landscape.h"
#include "world/world_mission.h"
#include "world/world_mission_scripts.h"
#include "world/world_scene.h"

namespace {

// A switch may load a whole terrain: the watchdog waits a quarter of an
// hour before it counts the main thread as frozen.
constexpr int kSwitchWatchdogMs = 900000;

MissingStepNotice physicsNotice("Load the physics definitions");
MissingStepNotice setupNotice("Set the world up on the landscape");
MissingStepNotice openMissionNotice("Open the mission named at start-up");
MissingStepNotice landscapeSwitchNotice("Load the world on the landscape");
MissingStepNotice missionStartNotice("Place the mission's entities and run their init statements");

}  // namespace

void World::LoadPhysics(bool) {
  physicsNotice.Report();
}

void World::InitMissionState(bool, bool preloadVehicles, bool useNavMesh) {
  preloadVehicles_ = preloadVehicles;
  useNavMesh_ = useNavMesh;
}

void World::SetupOnLandscape() {
  setupNotice.Report();
}

void World::OpenMission(const RString& name, const RString&) {
  openedMission_ = name;
  openMissionNotice.Report();
}

void World::SwitchLandscape(const char*) {
  // 1.
  playerTimeCarry_ = 0.0f;
  TheWorldScene().ResetSoundScene();
  TheFreezeCheck().SetTimeout(kSwitchWatchdogMs);
  // 2.
  CleanUp();
  TheWorldScene().Reset();
  // 3.
  if (!TheWorldLandscape().Exists()) {
    ErrF("No landscape");
    return;
  }
  landscapeSwitchNotice.Report();
  // The world's models are in: the model bank's names are compacted and
  // each model's vertex buffer kind chosen.
  GShapeBank().Optimize();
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
