/*
 * Gives the scripts a description source that asks for the current mission's description on each
 * call, so nothing is cached between missions.
 */
#include "server/mission_description_link.h"

#include "bindings/commands/values/mission_description.h"
#include "missions/mission_location.h"

namespace {

class RunningMissionDescription final : public MissionDescriptionSource {
 public:
  ParamFile& Root() override { return CurrentMissionDescription(); }
};

}  // namespace

void InstallRunningMissionDescription() {
  static RunningMissionDescription description;
  InstallMissionDescription(&description);
}
