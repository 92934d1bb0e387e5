/*
 * Hands out the installed WorldMissionEntities, or a static base-class object whose two methods
 * just report a notice.
 */
#include "world/world_mission_entities.h"

#include "world/missing_step.h"

namespace {

WorldMissionEntities* installedEntities = nullptr;
MissingStepNotice objectValueNotice("Make an object's script value");
MissingStepNotice missionStartNotice("Run an entity's mission-start hook");

}  // namespace

GameValue WorldMissionEntities::ObjectValue(Object*) {
  objectValueNotice.Report();
  return GameValue();
}

void WorldMissionEntities::OnMissionStart(Entity&) {
  missionStartNotice.Report();
}

WorldMissionEntities& TheWorldMissionEntities() {
  static WorldMissionEntities standIn;
  return installedEntities != nullptr ? *installedEntities : standIn;
}

// Ownership stays with the caller: the bare pointer is stored, so the object must live until
// another one, or null, is installed.
WorldMissionEntities* InstallWorldMissionEntities(WorldMissionEntities* entities) {
  WorldMissionEntities* const previous = installedEntities;
  installedEntities = entities;
  return previous;
}
