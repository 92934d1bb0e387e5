#include "world/world_players.h"

#include "network/messages/client_camera_objects.h"
#include "world/camera_objects.h"
#include "entities/entity.h"
#include "world/world.h"

void WorldPlayers::OnPlayerLeft(int32_t player, std::string_view) {
  if (World* const world = GetWorld()) world->CameraObjects().RemoveCameraObjectOfPlayer(player);
}

bool WorldPlayers::SaveCharacter(const NetworkId& character, std::string_view uid) {
  return NoWorldPlayers().SaveCharacter(character, uid);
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

std::optional<bool> WorldPersonPositions::CanReach(int32_t, const NetworkId&, float) { return std::nullopt; }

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
