#pragma once
// The navigation mesh's debug keys read from the engine's input device
// (the dedicated server creates none, so every key reads up), and its
// camera as the World's camera entity stands.

#include "navmesh/navmesh_debug_input.h"

class DeviceNavMeshDebugInput final : public zrn::NavMeshDebugInput {
 public:
  bool IsDown(zrn::NavMeshDebugKey key) const override;
  // The camera's entity's position; the origin without one.
  Vector3 CameraPosition() const override;
  Vector3 CameraDirection() const override;
};

// The device's key code of a debug key (the keyboard's scan codes).
int32_t NavMeshDebugKeyCode(zrn::NavMeshDebugKey key);
