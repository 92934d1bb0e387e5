#include "entities/sound_on_vehicle.h"

#include "entities/entity_type_classes.h"

namespace sound_on_vehicle {
namespace {

EntityType* SoundOnVehicleType() {
  // Kept for the process: a named internal type's last release would hand
  // it to the type bank's cache.
  static EntityType* const type = [] {
    auto* made = new EntityInternalType();
    made->AddRef();
    made->InitInternal(RString("#soundonvehicle"), RString());
    return made;
  }();
  return type;
}

}  // namespace
}  // namespace sound_on_vehicle

SoundOnVehicle::SoundOnVehicle(const char* soundName, Object* vehicle)
    : Entity(nullptr, sound_on_vehicle::SoundOnVehicleType(), CreationRecord{}),
      soundName_(soundName != nullptr ? soundName : ""),
      vehicle_(vehicle) {}

void SoundOnVehicle::Simulate(float, int32_t) { SetDelete(); }
