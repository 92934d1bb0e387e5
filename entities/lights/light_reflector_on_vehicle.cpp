/*
 * Joins a cone light to a vehicle attachment, so that the light takes its place and direction from
 * the attachment's frame.
 */
#include "entities/lights/light_reflector_on_vehicle.h"

#include <utility>

LightReflectorOnVehicle::LightReflectorOnVehicle(Ref<LODShape> shape, const Color& diffuse, const Color& ambient,
                                                 Entity* vehicle, const Vector3& modelPosition,
                                                 const Vector3& modelDirection, float coneAngle, float innerFraction,
                                                 float size)
    : LightReflector(std::move(shape), diffuse, ambient, coneAngle, innerFraction, 0, size),
      AttachedOnVehicle(vehicle, modelPosition, modelDirection, true) {
  // Bound in the body because the frame belongs to the second base, which is built after the
  // light.
  BindFrame(AttachedOnVehicle::Frame());
}
