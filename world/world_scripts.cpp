/*
 * Holds the installed line-script steps and the defaults behind them, which report a missing step
 * and run nothing.
 */
#include "world/world_scripts.h"

#include "world/missing_step.h"

namespace {

WorldLineScripts* installedScripts = nullptr;

MissingStepNotice loadNotice("Load a line script");
MissingStepNotice simulateNotice("Run a line script");
MissingStepNotice terminateNotice("End a line script");
MissingStepNotice updateNotice("Run a scripted state machine");

}  // namespace

void WorldLineScripts::Load(Script&) {
  loadNotice.Report();
}

bool WorldLineScripts::Simulate(Script&) {
  simulateNotice.Report();
  // Finished at once, so a caller waiting for the script's end does not wait forever.
  return true;
}

void WorldLineScripts::Terminate(Script&) {
  terminateNotice.Report();
}

bool WorldLineScripts::Update(FSMScripted&) {
  updateNotice.Report();
  return true;
}

WorldLineScripts& TheWorldLineScripts() {
  static WorldLineScripts standIn;
  return installedScripts != nullptr ? *installedScripts : standIn;
}

WorldLineScripts* InstallWorldLineScripts(WorldLineScripts* scripts) {
  WorldLineScripts* const previous = installedScripts;
  // Nothing is deleted here; the caller can reinstall the returned steps later.
  installedScripts = scripts;
  return previous;
}
