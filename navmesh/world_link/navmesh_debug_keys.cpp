/*
 * Answers the navigation mesh's debug questions from live engine state: keys come from the input
 * device, the camera from the entity the World's camera is on. Nothing is kept between calls, so a
 * device or world made later is picked up at once, and a missing one gives a neutral answer.
 */
#include "navmesh/world_link/navmesh_debug_keys.h"

#include "entities/entity.h"
#include "src/script/engine/input_device.h"
#include "world/world.h"

int32_t NavMeshDebugKeyCode(zrn::NavMeshDebugKey key) {
  switch (key) {
    case zrn::NavMeshDebugKey::kNumpad0:
      return 0x52;
    case zrn::NavMeshDebugKey::kNumpad1:
      return 0x4F;
    case zrn::NavMeshDebugKey::kNumpad2:
      return 0x50;
    case zrn::NavMeshDebugKey::kNumpad3:
      return 0x51;
    case zrn::NavMeshDebugKey::kNumpad4:
      return 0x4B;
    case zrn::NavMeshDebugKey::kNumpad5:
      return 0x4C;
    case zrn::NavMeshDebugKey::kNumpad6:
      return 0x4D;
    case zrn::NavMeshDebugKey::kLeftAlt:
      return 0x38;
  }
  return 0;
}

bool DeviceNavMeshDebugInput::IsDown(zrn::NavMeshDebugKey key) const {
  const zrn::InputDevice* const device = zrn::GetInputDevice();
  return device != nullptr && device->KeyState(NavMeshDebugKeyCode(key)) != 0;
}

Vector3 DeviceNavMeshDebugInput::CameraPosition() const {
  const World* const world = GetWorld();
  const Entity* const on = world != nullptr ? world->GetCameraOn() : nullptr;
  return on != nullptr ? on->GetTransform().position : Vector3();
}

Vector3 DeviceNavMeshDebugInput::CameraDirection() const {
  const World* const world = GetWorld();
  const Entity* const on = world != nullptr ? world->GetCameraOn() : nullptr;
  // Turns the entity's local +Z axis into world space; without an entity the world's own +Z stands
  // in.
  return on != nullptr ? on->GetTransform().TransformDirection(Vector3(0, 0, 1)) : Vector3(0, 0, 1);
}
