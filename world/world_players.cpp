#include "world/world_players.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "network/messages/client_camera_objects.h"
#include "world/camera_objects.h"
#include "entities/entity.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "objects/object_world_box.h"
#include "world/world.h"
#include "world/world_network.h"

void WorldPlayers::OnPlayerLeft(int32_t player, std::string_view) {
  if (World* const world = GetWorld()) world->CameraObjects().RemoveCameraObjectOfPlayer(player);
}

std::optional<Vector3> WorldPersonPositions::PersonPosition(int32_t player) {
  const World* const world = GetWorld();
  if (world == nullptr) return std::nullopt;
  const Entity* const person = world->CameraObjects().EntityOf(player);
  if (person == nullptr) return std::nullopt;
  const Vector3 position = person->GetVisualState().Position();
  if (!position.IsFinite()) return std::nullopt;
  return position;
}

namespace world_players {
namespace {

// Whether [aMin, aMax] and [bMin, bMax], each widened by the margin, meet.
bool Meet(float aMin, float aMax, float bMin, float bMax, float margin) {
  return aMin - margin <= bMax + margin && bMin - margin <= aMax + margin;
}

}  // namespace
}  // namespace world_players

std::optional<bool> WorldPersonPositions::CanReach(int32_t player, const NetworkId& id, float margin) {
  const World* const world = GetWorld();
  if (world == nullptr || !std::isfinite(margin)) return std::nullopt;
  const Entity* const person = world->CameraObjects().EntityOf(player);
  const Object* const object = NetworkObjectToObject(TheWorldNetwork().FindObject(id));
  if (person == nullptr || object == nullptr) return std::nullopt;
  const ObjectBox a = ObjectWorldBox(*person);
  const ObjectBox b = ObjectWorldBox(*object);
  if (!a[0].IsFinite() || !a[1].IsFinite() || !b[0].IsFinite() || !b[1].IsFinite()) return std::nullopt;
  return world_players::Meet(a[0].x, a[1].x, b[0].x, b[1].x, margin) &&
         world_players::Meet(a[0].y, a[1].y, b[0].y, b[1].y, margin) &&
         world_players::Meet(a[0].z, a[1].z, b[0].z, b[1].z, margin);
}

namespace {

class RunningWorldCameraObjects final : public ICameraObjectWorld {
 public:
  void AddCameraObject(ClientCameraPositionObject& object) override {
    if (World* const world = GetWorld()) world->CameraObjects().AddCameraObject(object);
  }
  void RemoveCameraObject(ClientCameraPositionObject& object) override {
    if (World* const world = GetWorld()) world->CameraObjects().RemoveCameraObject(object);
  }
};

}  // namespace

void InstallWorldCameraObjects() {
  static RunningWorldCameraObjects objects;
  InstallCameraObjectWorld(&objects);
}
