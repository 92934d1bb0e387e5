#include "world/mission_vehicle_services.h"

#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "objects/object_type.h"
#include "landscape/scenery.h"
#include "world/missing_step.h"
#include "world/world.h"

namespace {

MissionVehicleServices* installedVehicleServices = nullptr;
MissingStepNotice lockNotice("Lock a mission vehicle");
MissingStepNotice plateNotice("Give a mission vehicle its licence plate");
MissingStepNotice descriptionNotice("Give a mission unit its description");
MissingStepNotice announceNotice("Announce a mission vehicle to the network");
MissingStepNotice identityNotice("Give the player's unit the player's identity");

// Without a landscape the sea lies this far below the flat ground.
constexpr float kNoSeaLevel = -1.0e4f;

const Landscape* LandscapeOfWorld() {
  const World* const world = GetWorld();
  return world != nullptr ? world->ObjectLandscape() : nullptr;
}

}  // namespace

bool MissionVehicleServices::IsOfCategory(const EntityType& type, VehicleCategories::Category category) {
  const World* const world = GetWorld();
  const EntityType* const base = world != nullptr ? world->Categories().Get(category) : nullptr;
  // A World with no type for the category gives false, the same answer as having no World.
  return base != nullptr && TypeDerivesFrom(&type, base);
}

const EntityType* MissionVehicleServices::PaperCarType() {
  const World* const world = GetWorld();
  return world != nullptr ? world->Categories().Get(VehicleCategories::kPaperCar) : nullptr;
}

float MissionVehicleServices::SurfaceY(float x, float z) {
  const Landscape* const landscape = LandscapeOfWorld();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float MissionVehicleServices::SurfaceYAboveWater(float x, float z, float& slopeX, float& slopeZ) {
  // Cleared first so that the caller reads level ground, not stale values, when there is no
  // landscape.
  slopeX = 0.0f;
  slopeZ = 0.0f;
  const Landscape* const landscape = LandscapeOfWorld();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, &slopeX, &slopeZ, nullptr) : 0.0f;
}

float MissionVehicleServices::RoadSurfaceYAboveWater(float x, float z) {
  World* const world = GetWorld();
  Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? landscape->RoadSurfaceYAboveWater(x, z, nullptr, nullptr, nullptr, 0, nullptr)
                              : 0.0f;
}

float MissionVehicleServices::SeaLevel() {
  const Landscape* const landscape = LandscapeOfWorld();
  // With flat ground at 0, the fallback keeps the deep water test in PlaceVehicle false: 0 is not
  // below -10000 - 2.
  return landscape != nullptr ? landscape->GetSeaLevel() : kNoSeaLevel;
}

float MissionVehicleServices::TerrainGrid() {
  const Landscape* const landscape = LandscapeOfWorld();
  // RandomPlacement divides by this value, so an override must not answer 0.
  return landscape != nullptr ? landscape->GetScenery()._terrainGrid : Landscape::kInitialLandGrid;
}

void MissionVehicleServices::SetLock(Entity&, int32_t) { lockNotice.Report(); }

void MissionVehicleServices::SetLicencePlate(Entity&, const std::string&) { plateNotice.Report(); }

void MissionVehicleServices::SetDescription(EntityAIFull&, const RString&) { descriptionNotice.Report(); }

void MissionVehicleServices::AnnounceCreation(Entity&, int32_t, const RString&, int32_t) {
  announceNotice.Report();
}

void MissionVehicleServices::ApplyPlayerIdentity(Entity&) { identityNotice.Report(); }

MissionVehicleServices& TheMissionVehicleServices() {
  static MissionVehicleServices standIn;
  return installedVehicleServices != nullptr ? *installedVehicleServices : standIn;
}

MissionVehicleServices* InstallMissionVehicleServices(MissionVehicleServices* services) {
  MissionVehicleServices* const previous = installedVehicleServices;
  installedVehicleServices = services;
  return previous;
}
