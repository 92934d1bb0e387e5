/*
 * Reading and replacing the mission's description go through one shared slot, created on first
 * use. The base class's Root reports a missing step but still answers a usable config, the one
 * from MissionConfig.
 */
#include "exprscript/commands/values/mission_description.h"

#include "app/app_links.h"
#include "config/global_config.h"
#include "exprscript/commands/values/seam_slot.h"

namespace {

SeamSlot<MissionDescription>& DescriptionSlot() {
  static SeamSlot<MissionDescription> slot;
  return slot;
}

}  // namespace

ParamFile& MissionDescription::Root() {
  ReportMissingStep("Read the mission's description for missionConfigFile");
  return MissionConfig();
}

MissionDescription& TheMissionDescription() {
  return DescriptionSlot().Get();
}

MissionDescription* InstallMissionDescription(MissionDescription* description) {
  return DescriptionSlot().Install(description);
}
