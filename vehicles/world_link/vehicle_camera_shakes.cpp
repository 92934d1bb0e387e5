/*
 * Turns a gun's recoil into a camera shake source in the World's script view, after checking that
 * the shot belongs to the player being watched. Duration and frequency come from the shared shake
 * settings; only the strength comes from the shot.
 */
#include "vehicles/world_link/vehicle_camera_shakes.h"

#include <cmath>

#include "entities/person.h"
#include "entities/turret_context.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_world.h"
#include "world/world.h"

void VehicleCameraShakes::RecoilShake(const TurretContextEx& position, float strength) {
  Person* const gunner = position.gunner;
  // NaN would pass the comparison with zero, so finiteness is tested separately.
  if (gunner == nullptr || !std::isfinite(strength) || strength <= 0.0f) return;
  const VehicleWorld& vehicles = CurrentVehicleWorld();
  if (vehicles.RealPlayer() != gunner) return;
  const Entity* const camera = vehicles.CameraUnit();
  // Without the null test, a missing camera would match a gunner who sits in no vehicle.
  if (camera == nullptr || (camera != gunner && camera != SeatedVehicleOf(*gunner))) return;
  World* const world = GetWorld();
  if (world == nullptr) return;
  const CameraShakeSettings& settings = CameraShake::Settings();
  world->ScriptView().shakes.AddSource(CameraShakeSource::kWeaponFireKind, strength,
                                       settings.defaultDuration, settings.defaultFrequency,
                                       nullptr);
}

CameraShakes* InstallVehicleCameraShakes() {
  static VehicleCameraShakes shakes;
  return InstallCameraShakes(&shakes);
}
