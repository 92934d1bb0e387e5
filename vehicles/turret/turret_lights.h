#pragma once
// The lights and reflectors of a turret (a searchlight on its gun): their
// descriptions, resolved against the vehicle's model when the model binds,
// and the light instances each turret builds from them for its vehicle,
// fixed to the vehicle and moved with it.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/lights/light.h"

class Entity;

struct TurretLightDesc {
  enum class Kind : uint8_t { kPoint, kReflector };
  Kind kind = Kind::kPoint;
  Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
  // In the vehicle's model space.
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
  // Reflectors only: the cone's angle (radians) and its inner part.
  float coneAngle = 0.0f;
  float innerFraction = 0.0f;
  float size = 1.0f;
};

// One light per description, in order, fixed on the vehicle.
AutoArray<Ref<Light>> BuildTurretLights(const AutoArray<TurretLightDesc>& descs, Entity& vehicle);
