/*
 * Turns the camera entity into a list of screen effects by finding its vehicle, then the person,
 * then that person's turret, then the optics of that turret. A step that finds nothing ends the
 * query with an answer naming how far it got, and the request list stays empty in those cases.
 */
#include "vehicles/world_link/vehicle_turret_post_effects.h"

#include "entities/person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_world.h"

TurretPostEffectAnswer VehicleTurretPostEffects::Query(Entity* cameraEntity, std::vector<PostEffectRequest>& requests) {
  requests.clear();
  if (cameraEntity == nullptr) return TurretPostEffectAnswer::kNotInVehicle;
  Transport* vehicle = nullptr;
  Person* person = nullptr;
  if (cameraEntity->IsKindOf(NetworkObjectKind::Person)) {
    person = static_cast<Person*>(cameraEntity);
    vehicle = SeatedVehicleOf(*person);
  } else if (cameraEntity->IsKindOf(NetworkObjectKind::Transport)) {
    vehicle = static_cast<Transport*>(cameraEntity);
    // The result may be null when the camera's unit is not in the crew; that ends in kNoTurret
    // below, not in kNotInVehicle.
    person = vehicle->CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  }
  if (vehicle == nullptr) return TurretPostEffectAnswer::kNotInVehicle;
  TurretContextV context;
  if (person == nullptr || !vehicle->FindTurret(vehicle->TransportState(), *person, context) ||
      context.turret == nullptr) {
    return TurretPostEffectAnswer::kNoTurret;
  }
  AutoArray<OpticsEffect> effects;
  if (!vehicle->GetOpticsEffects(*person, CurrentVehicleWorld().CurrentCameraType(), effects)) {
    return TurretPostEffectAnswer::kNoRequests;
  }
  for (const OpticsEffect& effect : effects) {
    PostEffectRequest request;
    request.name = effect.type;
    request.priority = effect.priority;
    request.parameters.assign(effect.params.begin(), effect.params.end());
    requests.push_back(std::move(request));
  }
  return TurretPostEffectAnswer::kRequests;
}

TurretPostEffectSource* InstallVehicleTurretPostEffects() {
  // Built on the first call and kept until the program ends, so the installed pointer stays valid.
  static VehicleTurretPostEffects effects;
  return InstallTurretPostEffectSource(&effects);
}
