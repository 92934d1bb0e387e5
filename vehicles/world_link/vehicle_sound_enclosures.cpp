/*
 * Tells the sound code whether an entity rides in a vehicle, which vehicle encloses it, and how
 * that vehicle dampens a sound. Riding and being enclosed are separate answers: a seated person
 * whom the vehicle does not count as inside is in a vehicle but has no enclosing one.
 */
#include "vehicles/world_link/vehicle_sound_enclosures.h"

#include "entities/person.h"
#include "vehicles/transport/transport.h"

namespace vehicle_sound_enclosures {
namespace {

const Transport* SeatedTransport(const Entity& entity) {
  if (!entity.IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return SeatedVehicleOf(static_cast<const Person&>(entity));
}

}  // namespace
}  // namespace vehicle_sound_enclosures

bool VehicleSoundEnclosures::InVehicle(const Entity& entity) const {
  return vehicle_sound_enclosures::SeatedTransport(entity) != nullptr;
}

const Entity* VehicleSoundEnclosures::EnclosingTransport(const Entity& person) const {
  const Transport* const vehicle = vehicle_sound_enclosures::SeatedTransport(person);
  // The cast relies on the lookup above, which gives a vehicle only for an entity of the Person
  // kind.
  if (vehicle == nullptr || !vehicle->IsPersonInside(static_cast<const Person&>(person))) return nullptr;
  return vehicle;
}

void VehicleSoundEnclosures::Muffle(const Entity& transport, const Entity& entity, int mode, float& obstruction,
                                    float& occlusion) const {
  // For any other kind of entity, both values stay as the caller passed them.
  if (!transport.IsKindOf(NetworkObjectKind::Transport)) return;
  // The vehicle takes occlusion before obstruction, the reverse of this method's own order. Both
  // are floats, so a swap would compile unnoticed.
  static_cast<const Transport&>(transport).ApplySoundOcclusion(&entity, occlusion, obstruction, mode);
}

const SoundEnclosures* InstallVehicleSoundEnclosures() {
  static const VehicleSoundEnclosures enclosures;
  return InstallSoundEnclosures(&enclosures);
}
