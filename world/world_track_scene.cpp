/*
 * Answers the questions of marks and tracks from the World and its scene. Ground, road and grid
 * calls look up the World and then its object landscape on every call, so a World or landscape
 * that appears later is picked up without any set-up here.
 */
#include "world/world_track_scene.h"

#include "core/clock.h"
#include "core/math/matrix4.h"
#include "landscape/landscape.h"
#include "world/world.h"
#include "world/world_scene.h"

WorldTrackScene::WorldTrackScene() = default;

WorldTrackScene::WorldTrackScene(World& world) : world_(&world) {}

// A World given to the constructor wins; otherwise the global one is read afresh, and the result
// may be null.
World* WorldTrackScene::TheWorldRead() const { return world_ != nullptr ? world_ : GetWorld(); }

bool WorldTrackScene::CameraPosition(Vector3& position) const {
  Matrix4 camera;
  // On false the caller's position is left untouched.
  if (!TheWorldScene().CameraTransform(camera)) return false;
  position = camera.position;
  return true;
}

int64_t WorldTrackScene::NowMs() const { return static_cast<int64_t>(GetPerformanceTime(1000.0)); }

// Without a World or a landscape the ground counts as height 0, which a caller cannot tell from
// real ground at 0.
float WorldTrackScene::TerrainHeight(float x, float z) const {
  const World* const world = TheWorldRead();
  Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float WorldTrackScene::RoadSurfaceHeight(const Vector3& point) const {
  const World* const world = TheWorldRead();
  Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? landscape->RoadSurfaceY(point, nullptr, nullptr, nullptr, 0, nullptr, nullptr)
                              : 0.0f;
}

void WorldTrackScene::InsertIntoGrid(Entity& entity) {
  World* const world = TheWorldRead();
  if (Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr) {
    landscape->AddObject(entity, nullptr, nullptr, false);
  }
}

void WorldTrackScene::RemoveFromGrid(Entity& entity) {
  World* const world = TheWorldRead();
  if (Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr) {
    landscape->RemoveObject(entity);
  }
}

void WorldTrackScene::AddToWorld(Entity& entity) {
  if (World* const world = TheWorldRead()) world->AddVehicle(entity);
}
