/*
 * Turns light descriptions into light objects tied to one vehicle, a reflector or a point light
 * according to the kind, and hands the list back to the caller.
 */
#include "vehicles/turret/turret_lights.h"

#include "entities/entity.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/light_reflector_on_vehicle.h"

AutoArray<Ref<Light>> BuildTurretLights(const AutoArray<TurretLightDesc>& descs, Entity& vehicle) {
  AutoArray<Ref<Light>> lights;
  lights.Realloc(descs.Size());
  for (const TurretLightDesc& desc : descs) {
    if (desc.kind == TurretLightDesc::Kind::kReflector) {
      lights.Add(Ref<Light>(new LightReflectorOnVehicle(Ref<LODShape>(), desc.diffuse, desc.ambient, &vehicle,
                                                        desc.position, desc.direction, desc.coneAngle,
                                                        desc.innerFraction, desc.size)));
    } else {
      // A point light takes no direction, cone angle or inner fraction, so those fields have no
      // effect here.
      lights.Add(Ref<Light>(
          new LightPointOnVehicle(Ref<LODShape>(), desc.diffuse, desc.ambient, &vehicle, desc.position, desc.size)));
    }
  }
  return lights;
}
