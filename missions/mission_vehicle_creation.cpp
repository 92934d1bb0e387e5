/*
 * Turns a template's unit records into World entities and hands the player's view and control to a
 * chosen person. CreateVehicle forwards to the mission template, while MakePlayer resolves a brain
 * to its person and then changes the World's camera and player state. The object in force is
 * reached through one process-wide pointer, and a default object stands in while that pointer is
 * null.
 */
#include "missions/mission_vehicle_creation.h"

#include "core/diagnostics.h"
#include "world/camera_state.h"
#include "world/mission_vehicles.h"
#include "world/world.h"
#include "world/world_brains.h"

namespace {

// An intro's camera only watches the player's unit.
constexpr int32_t kIntroMode = 2;

// A function-local static behind a reference: it is null from its first use, and the installer can
// write through it.
MissionVehicleCreation*& Installed() {
  static MissionVehicleCreation* creation = nullptr;
  return creation;
}

}  // namespace

Entity* MissionVehicleCreation::CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce) {
  return MissionTemplate::CreateVehicle(unit, plateSeed, announce);
}

AIBrain* MissionVehicleCreation::PlayerBrain(Entity&, int32_t) {
  // Lasts for the whole process, so later missions add no second line.
  static bool reported = false;
  if (!reported) {
    reported = true;
    LstF("The player's unit of a mission gets no brain: vehicles have no crew brains yet");
  }
  return nullptr;
}

void MissionVehicleCreation::MakePlayer(AIBrain& brain, int32_t mode) {
  World* const world = GetWorld();
  Entity* const person = TheWorldBrains().BrainPerson(brain);
  if (world == nullptr || person == nullptr) return;
  if (mode == kIntroMode) {
    world->SwitchCameraTo(person, WorldCameraType::kExternal, true);
    return;
  }
  // The outside view is an input-profile choice of a game's user; the
  // server has no user, so the person's own view it is.
  world->SwitchCameraTo(person, WorldCameraType::kInternal, true);
  world->SetPlayerManual(true);
  world->SetPlayerOn(person);
  world->SetRealPlayer(person);
}

MissionVehicleCreation& TheMissionVehicleCreation() {
  static MissionVehicleCreation none;
  MissionVehicleCreation* const installed = Installed();
  return installed != nullptr ? *installed : none;
}

// The object is not owned: the caller keeps it alive while it is installed. Passing the returned
// pointer back restores the earlier state, even when it is null.
MissionVehicleCreation* InstallMissionVehicleCreation(MissionVehicleCreation* creation) {
  MissionVehicleCreation* const previous = Installed();
  Installed() = creation;
  return previous;
}
