#include "world/world_preload_checks.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "world/world.h"

namespace world_preload_checks {

// The Landscape is never asked to preload farther than this around the
// camera, whatever the view distance.
constexpr float kMaxPreloadDistance = 600.0f;
// A scene camera whose coordinate is not above this has not been placed.
constexpr float kUnsetCoordinate = -1.0e30f;
// The clamped view distance is never below this.
constexpr float kMinViewDistance = 100.0f;

ClientPreloadServices* installed = nullptr;

// Whether the level the entity is drawn with is in memory (asking starts
// its loading) with its textures; a model without levels, or one the scene
// draws with none, has nothing to wait for.
bool ModelLevelReady(ClientPreloadServices& client, Entity& entity, LODShape* model) {
  if (model == nullptr || model->levelCount <= 0) return true;
  const int level = client.DrawnLevel(entity, *model);
  if (level < 0 || level >= model->levelCount) return true;
  if (!model->CheckLevelLoaded(level, true)) return false;
  return client.LevelTexturesReady(*model, level);
}

}  // namespace world_preload_checks

bool ClientPreloadServices::PreloadLandscapeAt(Landscape& landscape, const Vector3& position, float distance,
                                               float budget) {
  return landscape.PreloadDataAt(position, distance, budget, false, 1.0f, false, FLT_MAX, false, nullptr, 1.0f);
}

ClientPreloadServices& TheClientPreloadServices() {
  static ClientPreloadServices server;
  return world_preload_checks::installed != nullptr ? *world_preload_checks::installed : server;
}

ClientPreloadServices* InstallClientPreloadServices(ClientPreloadServices* services) {
  return std::exchange(world_preload_checks::installed, services);
}

bool World::IsPreloadDone(float budgetSeconds) {
  using namespace world_preload_checks;
  ClientPreloadServices& client = TheClientPreloadServices();
  // 1.
  if (client.IsDedicatedServer()) return true;
  // 2. A NaN coordinate is not a placed camera either.
  Vector3 camera;
  if (!client.SceneCameraPosition(camera) || !(camera.x > kUnsetCoordinate)) return true;
  // 3.
  float distance = client.ObjectViewDistance();
  if (client.TerrainDetailLevel() >= 1) {
    distance = std::max(distance, std::max(client.ViewDistance(), kMinViewDistance) + client.NearDistance());
  }
  client.FreeOnDemandMemory();
  // 4.
  if (!IsCameraEntityPreloaded()) return false;
  if (landscape_ != nullptr &&
      !client.PreloadLandscapeAt(*landscape_, camera, std::min(distance, kMaxPreloadDistance), budgetSeconds)) {
    return false;
  }
  return IsLandscapePreloaded();
}

bool World::IsCameraEntityPreloaded() {
  ClientPreloadServices& client = TheClientPreloadServices();
  if (client.IsDedicatedServer()) return true;
  Entity* const cameraEntity = GetCameraOn();
  if (cameraEntity == nullptr) return true;
  // Every part is asked even once one is not ready, so that each starts
  // loading in the same frame.
  bool ready = world_preload_checks::ModelLevelReady(client, *cameraEntity, cameraEntity->GetShape());
  ready = client.PreloadCurrentWeapon(*cameraEntity) && ready;
  if (Entity* const unit = client.BrainUnitEntity(*cameraEntity)) {
    ready = world_preload_checks::ModelLevelReady(client, *cameraEntity, client.ModelForUnit(*cameraEntity, *unit)) &&
            ready;
    ready = client.UnitPreloaded(*unit) && ready;
  }
  return ready;
}

bool World::IsLandscapePreloaded() {
  return landscape_ == nullptr || TheClientPreloadServices().LandscapePreloadFinished(*landscape_);
}

bool World::ShowPlayerStatus(bool atUnit, float first, float second, float third, std::string firstText,
                             std::string secondText) {
  // The texts are owned here, so they are released on every path.
  ClientPreloadServices& client = TheClientPreloadServices();
  WorldUserInterface* const ui = client.UserInterface();
  if (atUnit) {
    Entity* const cameraEntity = GetCameraOn();
    Vector3 position;
    if (cameraEntity == nullptr || !client.CameraUnitPosition(*cameraEntity, position)) return false;
    if (ui == nullptr || !ui->HasPlayerStatus()) return false;
    return ui->ShowPlayerStatusAt(position);
  }
  if (ui == nullptr) return false;
  if (!ui->HasPlayerStatus()) ui->CreatePlayerStatus();
  return ui->ShowPlayerStatus(first, second, third, firstText, secondText);
}

void World::DropPlayerStatusPanel() {
  WorldUserInterface* const ui = TheClientPreloadServices().UserInterface();
  if (ui != nullptr && ui->HasPlayerStatus()) ui->DeletePlayerStatus();
}

void World::ApplyOptionToUnit() {
  Entity* const cameraEntity = GetCameraOn();
  if (cameraEntity != nullptr) TheClientPreloadServices().ApplyOptionToUnit(*cameraEntity);
}
