/*
 * Answers the economy's questions from the current mission location and the process's landscape,
 * and forwards its spawn requests to a vehicle creation held by reference. That creation must
 * outlive the world built on it, which the default one does as a function static.
 */
#include "exprscript/commands/handlers/economy_mission_world.h"

#include <string>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "missions/mission_location.h"
#include "missions/vehicle_creation.h"
#include "src/base_world/landscape.h"

namespace {

missions::VehicleCreationWorld& RunningWorldCreation() {
  static missions::WorldVehicleCreation creation;
  return creation;
}

}  // namespace

MissionEconomyWorld::MissionEconomyWorld() : creation_(RunningWorldCreation()) {}

MissionEconomyWorld::MissionEconomyWorld(missions::VehicleCreationWorld& creation)
    : creation_(creation) {}

std::string MissionEconomyWorld::MissionName() const {
  return CurrentMissionLocation().missionName;
}

std::string MissionEconomyWorld::WorldName() const {
  return CurrentMissionLocation().worldName;
}

float MissionEconomyWorld::TerrainWorldSize() const {
  const Landscape* const landscape = dynamic_cast<const Landscape*>(zrn::GetLandscape());
  // The cast also gives null for a landscape of another type, so that case reports 0 too.
  if (landscape == nullptr) return 0.0f;
  const Scenery& scenery = landscape->GetScenery();
  // A range of 2048 with a grid of 4.0 gives 8192.
  return static_cast<float>(scenery._terrainRange) * scenery._terrainGrid;
}

Entity* MissionEconomyWorld::CreateVehicle(const EconomyCreation& creation) {
  // Owns the characters that c_str() points to during the call below.
  const std::string typeName(creation.typeName);
  Object* const made = missions::CreateVehicle(
      creation_, creation.position, typeName.c_str(), false, creation.initialise,
      static_cast<missions::PlacementSpecial>(creation.placement), creation.refuseAIBrain, false,
      creation.direction, creation.up, false, creation.placeOnSurface, creation.updateNavMesh);
  // Null when nothing was made, or when the object made is not an Entity.
  return dynamic_cast<Entity*>(made);
}

void MissionEconomyWorld::DeleteObject(Entity& entity) {
  entity.SetDelete();
}

void InstallMissionEconomyWorld() {
  static MissionEconomyWorld world;
  InstallEconomyWorld(&world);
}
