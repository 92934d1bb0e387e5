#pragma once
// The post effects the camera's view from a turret asks for, answered from
// the crewed vehicles: the camera person's seat in his vehicle and the
// screen effects of his turret's optics as he sits (turned in or out). A
// dedicated server has no camera entity, so it never asks.

#include <vector>

#include "world/turret_post_effects.h"

class VehicleTurretPostEffects final : public TurretPostEffectSource {
 public:
  // The camera entity is the person (or the vehicle, with the camera's unit
  // as its person).
  TurretPostEffectAnswer Query(Entity* cameraEntity, std::vector<PostEffectRequest>& requests) override;
};

// Installs the vehicles' answer (one for the program) and returns the
// previous one.
TurretPostEffectSource* InstallVehicleTurretPostEffects();
