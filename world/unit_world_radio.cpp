/*
 * Finds the radio channel of the vehicle the camera's unit rides in and switches such a channel
 * audible or silent. CameraUnitVehicleChannel has to run before a channel can be switched on,
 * because it stores the candidate that SetVehicleActive checks the key against. Keys are channel
 * addresses, with 0 for no channel.
 */
#include "world/unit_world_radio.h"

#include "unitai/ai_brain.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_radio.h"
#include "world/world.h"

namespace unit_world_radio {
namespace {

uintptr_t KeyOf(const Ref<RadioChannel>& channel) {
  return reinterpret_cast<uintptr_t>(channel.Get());
}

}  // namespace
}  // namespace unit_world_radio

using unit_world_radio::KeyOf;

const World* UnitWorldRadio::TheWorld() const {
  return world_ != nullptr ? world_ : GetWorld();
}

void UnitWorldRadio::SetVehicleActive(uintptr_t vehicleChannel, bool on) {
  if (vehicleChannel == 0) return;
  if (KeyOf(switchedOn_) != vehicleChannel) {
    // Only the channel last answered can be switched on; any other key is
    // one this radio no longer holds.
    if (!on || KeyOf(candidate_) != vehicleChannel) return;
    // A second reference: a later camera query may replace the candidate while this channel is
    // still on.
    switchedOn_ = candidate_;
  }
  switchedOn_->SetAudible(on);
  // Released only after the channel is silenced, since this may be its last reference.
  if (!on) switchedOn_ = nullptr;
}

bool UnitWorldRadio::RealPlayerUnit(const Entity* realPlayer, int32_t& lifeState) const {
  const World* const world = TheWorld();
  const AIBrain* const unit =
      world != nullptr && realPlayer != nullptr ? world->GetBrain(realPlayer) : nullptr;
  if (unit == nullptr) return false;
  lifeState = unit->GetLifeState();
  return true;
}

uintptr_t UnitWorldRadio::CameraUnitVehicleChannel() const {
  const World* const world = TheWorld();
  Entity* const camera = world != nullptr ? world->GetCameraOn() : nullptr;
  const AIBrain* const unit = camera != nullptr ? world->GetBrain(camera) : nullptr;
  Transport* const vehicle = unit != nullptr ? unit->GetVehicleIn() : nullptr;
  VehicleRadioChannel* const radio = vehicle != nullptr ? vehicle->Radio() : nullptr;
  candidate_ = radio != nullptr ? radio->Channel() : nullptr;
  return KeyOf(candidate_);
}
