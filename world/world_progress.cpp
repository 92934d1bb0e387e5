/*
 * Routes loading progress to the installed object, or to one shared default whose two create calls
 * report the same missing step.
 */
#include "world/world_progress.h"

#include "world/missing_step.h"

namespace {

WorldProgress* installedProgress = nullptr;

MissingStepNotice createNotice("Create the loading progress");

}  // namespace

void WorldProgress::CreateWithTitle(const char*) {
  createNotice.Report();
}

void WorldProgress::CreateUntitled() {
  createNotice.Report();
}

WorldProgress& TheWorldProgress() {
  static WorldProgress standIn;
  return installedProgress != nullptr ? *installedProgress : standIn;
}

WorldProgress* InstallWorldProgress(WorldProgress* progress) {
  // Returned so that a caller can put it back; nothing here deletes it.
  WorldProgress* const previous = installedProgress;
  installedProgress = progress;
  return previous;
}
