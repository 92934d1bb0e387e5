#pragma once
// A reflector fixed on a vehicle (a headlight), moved with it every frame.

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/attached_on_vehicle.h"
#include "entities/lights/light_reflector.h"
#include "models/lod_shape.h"

class Entity;

class LightReflectorOnVehicle : public LightReflector, public AttachedOnVehicle {
 public:
  // Its cone is not drawn.
  LightReflectorOnVehicle(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, Entity* vehicle,
                          const Vector3& modelPosition, const Vector3& modelDirection, float coneAngle,
                          float innerFraction, float size);

  // The light's frame is the attachment's.
  using LightReflector::Frame;
};
