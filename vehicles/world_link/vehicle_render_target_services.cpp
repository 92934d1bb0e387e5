/*
 * Links the World's render-target views to crewed vehicles: it picks the vehicle from the camera
 * entity, hands out its records and creates the inside camera effect. The lookup answers
 * separately whether an object has targets. Both objects are installed together and hold no data
 * of their own.
 */
#include "vehicles/world_link/vehicle_render_target_services.h"

#include "entities/person.h"
#include "vehicles/transport/transport.h"
#include "world/camera_effect.h"
#include "world/world.h"

namespace vehicle_render_target_services {
namespace {

// The camera position kind of a vehicle's inside view.
constexpr int32_t kInsidePosition = 4;

// Accepts null as well as objects of other kinds, so callers need only one test on the result.
const Transport* AsTransport(const Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Transport) ? static_cast<const Transport*>(object)
                                                                              : nullptr;
}

}  // namespace
}  // namespace vehicle_render_target_services

Object* VehicleRenderTargetServices::CameraVehicle(World& world) {
  Entity* const camera = world.GetCameraEntity();
  if (camera == nullptr) return nullptr;
  // A person on foot ends here with null; the vehicle test below is only for a camera placed on
  // the vehicle itself.
  if (camera->IsKindOf(NetworkObjectKind::Person)) return SeatedVehicleOf(static_cast<const Person&>(*camera));
  if (camera->IsKindOf(NetworkObjectKind::Transport)) {
    auto& vehicle = static_cast<Transport&>(*camera);
    // A vehicle with no effective commander gives null even though the camera is on it.
    return vehicle.EffectiveCommander() != nullptr ? &vehicle : nullptr;
  }
  return nullptr;
}

std::vector<Ref<render_targets::R2TTgtPars>> VehicleRenderTargetServices::TargetParameters(Object& vehicle) {
  const Transport* const transport = vehicle_render_target_services::AsTransport(&vehicle);
  if (transport == nullptr) return {};
  const auto& records = transport->RenderTargets();
  // The vector is new but its references point to the vehicle's own records, so a change made
  // through one is seen by the vehicle too.
  return std::vector<Ref<render_targets::R2TTgtPars>>(records.begin(), records.end());
}

Ref<CameraEffect> VehicleRenderTargetServices::CreateInsideEffect(Object& vehicle) {
  return CameraEffect::Create(&vehicle, "internal", vehicle_render_target_services::kInsidePosition, true);
}

bool VehicleRenderTargetLookup::HasTargets(const Object* object) const {
  const Transport* const transport = vehicle_render_target_services::AsTransport(object);
  return transport != nullptr && transport->HasRenderTargets();
}

void InstallVehicleRenderTargets() {
  // The installers receive plain addresses, so both objects are static to outlive this call.
  static VehicleRenderTargetServices services;
  static const VehicleRenderTargetLookup lookup;
  InstallR2TServices(&services);
  InstallRenderTargetLookup(&lookup);
}
