/*
 * Gives the World's mission start its script hooks, from the installed WorldMissionScripts or from
 * a static base-class object whose two run methods just report a notice.
 */
#include "world/world_mission_scripts.h"

#include "world/missing_step.h"

namespace {

MissingStepNotice initFunctionsNotice("Run the function-library init script");
MissingStepNotice missionInitNotice("Run the mission's init scripts");

WorldMissionScripts* gScripts = nullptr;

}  // namespace

void WorldMissionScripts::RunInitFunctionsScript() {
  initFunctionsNotice.Report();
}

void WorldMissionScripts::RunMissionInitScripts() {
  missionInitNotice.Report();
}

WorldMissionScripts& TheWorldMissionScripts() {
  static WorldMissionScripts standIn;
  return gScripts != nullptr ? *gScripts : standIn;
}

WorldMissionScripts* InstallWorldMissionScripts(WorldMissionScripts* scripts) {
  WorldMissionScripts* const previous = gScripts;
  // The pointer is not owned; its object must outlive the installation.
  gScripts = scripts;
  return previous;
}
