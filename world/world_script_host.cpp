/*
 * Holds the process's one script host pointer and the default behaviour behind it: the base
 * methods run no script and report a missing step, and creating the child context also answers
 * false.
 */
#include "world/world_script_host.h"

#include "world/missing_step.h"

namespace {

WorldScriptHost* installedHost = nullptr;

MissingStepNotice updateNotice("Update the game's user interface and scripts");
MissingStepNotice threadsNotice("Run the game's script threads");
MissingStepNotice contextNotice("Create the entities script module");
MissingStepNotice missionNotice("Create the mission script");
MissingStepNotice destroyNotice("Destroy the mission script");

}  // namespace

void WorldScriptHost::UpdateGame(bool, float) {
  updateNotice.Report();
}

void WorldScriptHost::ProcessThreads(float) {
  threadsNotice.Report();
}

bool WorldScriptHost::CreateChildContext() {
  contextNotice.Report();
  return false;
}

void WorldScriptHost::CreateMission(const char*) {
  missionNotice.Report();
}

void WorldScriptHost::DestroyMission() {
  destroyNotice.Report();
}

WorldScriptHost& TheWorldScriptHost() {
  // Built on first use, so callers get a valid host before any install.
  static WorldScriptHost standIn;
  return installedHost != nullptr ? *installedHost : standIn;
}

WorldScriptHost* InstallWorldScriptHost(WorldScriptHost* host) {
  WorldScriptHost* const previous = installedHost;
  // Only the pointer is kept; the host must stay alive while installed.
  installedHost = host;
  return previous;
}
