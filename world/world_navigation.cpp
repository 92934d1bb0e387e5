/*
 * Keeps one process-wide pointer to the navigation in use; while it is null, callers get a shared
 * base object, whose creation and loading calls only report a notice. Installing takes no
 * ownership, so the installed object must outlive its use.
 */
#include "world/world_navigation.h"

#include "world/missing_step.h"

namespace {

WorldNavigation* installedNavigation = nullptr;
MissingStepNotice pathGraphNotice("Create the path-graph world and its filters");
MissingStepNotice navMeshNotice("Load the navigation mesh");

}  // namespace

void WorldNavigation::CreatePathGraphWorld(const ParamEntry*) { pathGraphNotice.Report(); }

void WorldNavigation::LoadNavMesh(const char*) { navMeshNotice.Report(); }

WorldNavigation& TheWorldNavigation() {
  static WorldNavigation none;
  return installedNavigation != nullptr ? *installedNavigation : none;
}

WorldNavigation* InstallWorldNavigation(WorldNavigation* navigation) {
  WorldNavigation* const previous = installedNavigation;
  installedNavigation = navigation;
  return previous;
}
