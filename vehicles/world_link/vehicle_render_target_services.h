#pragma once
// The World's picture-in-picture views answered from the crewed vehicles:
// the vehicle the camera's person sits in (a vehicle the camera is on, with
// someone commanding it, is its own), its render-target records, and the
// inside camera each view looks through; and, for a save's sources, whether
// an object has render targets at all. A dedicated server has no camera
// entity, so its World never sets a view up.

#include <vector>

#include "world/r2t_source_camera.h"
#include "world/r2t_targets.h"

class VehicleRenderTargetServices final : public R2TServices {
 public:
  Object* CameraVehicle(World& world) override;
  // The records of a crewed vehicle (shared, not copied); none for any
  // other object.
  std::vector<Ref<render_targets::R2TTgtPars>> TargetParameters(Object& vehicle) override;
  // The "internal" camera effect at the inside position (kind 4), kept
  // from ending by time: a screen shows as long as its vehicle is the
  // camera's.
  Ref<CameraEffect> CreateInsideEffect(Object& vehicle) override;
};

class VehicleRenderTargetLookup final : public RenderTargetLookup {
 public:
  bool HasTargets(const Object* object) const override;
};

// Installs both answers (one of each for the program).
void InstallVehicleRenderTargets();
