#include "missions/mission_vehicle_creation.h"

#include "core/diagnostics.h"
#include "world/mission_vehicles.h"

namespace {

MissionVehicleCreation*& Installed() {
  static MissionVehicleCreation* creation = nullptr;
  return creation;
}

}  // namespace

Entity* MissionVehicleCreation::CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce) {
  return MissionTemplate::CreateVehicle(unit, plateSeed, announce);
}

AIBrain* MissionVehicleCreation::PlayerBrain(Entity&, int32_t) {
  static bool reported = false;
  if (!reported) {
    reported = true;
    LstF("The player's unit of a mission gets no brain: vehicles have no crew brains yet");
  }
  return nullptr;
}

MissionVehicleCreation& TheMissionVehicleCreation() {
  static MissionVehicleCreation none;
  MissionVehicleCreation* const installed = Installed();
  return installed != nullptr ? *installed : none;
}

MissionVehicleCreation* InstallMissionVehicleCreation(MissionVehicleCreation* creation) {
  MissionVehicleCreation* const previous = Installed();
  Installed() = creation;
  return previous;
}
