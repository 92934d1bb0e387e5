/*
 * Holds the replaceable source of the mission's description, with a default that reports the
 * missing step and then answers MissionConfig().
 */
#include "bindings/commands/values/mission_description.h"

#include "app/app_links.h"
#include "config/global_config.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<MissionDescriptionSource>& DescriptionSlot() {
  static SeamSlot<MissionDescriptionSource> slot;
  return slot;
}

}  // namespace

// Returns a reference, so callers work on the configuration tree itself, not a copy.
ParamFile& MissionDescriptionSource::Root() {
  ReportMissingStep("Read the mission's description for missionConfigFile");
  return MissionConfig();
}

MissionDescriptionSource& TheMissionDescription() {
  return DescriptionSlot().Get();
}

MissionDescriptionSource* InstallMissionDescription(MissionDescriptionSource* description) {
  return DescriptionSlot().Install(description);
}
