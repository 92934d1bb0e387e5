#include "exprscript/commands/values/mission_description.h"

#include "app/app_links.h"
#include "config/global_config.h"

namespace {

MissionDescription* installedDescription = nullptr;

}  // namespace

ParamFile& MissionDescription::Root() {
  ReportMissingStep("Read the mission's description for missionConfigFile");
  return MissionConfig();
}

MissionDescription& TheMissionDescription() {
  static MissionDescription none;
  return installedDescription != nullptr ? *installedDescription : none;
}

MissionDescription* InstallMissionDescription(MissionDescription* description) {
  MissionDescription* const previous = installedDescription;
  installedDescription = description;
  return previous;
}
