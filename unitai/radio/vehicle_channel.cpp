/*
 * Gives a transport its own radio channel of the vehicle kind and passes that transport along at
 * each simulation step. The channel object holds the vehicle by reference, so the vehicle must
 * outlive it.
 */
#include "unitai/radio/vehicle_channel.h"

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "vehicles/transport/transport.h"

namespace vehicle_channel {
namespace {

// Null when either class is absent; the constructor below hands that null on to RadioChannel
// unchanged.
ParamEntryPtr VehicleChannelClass() {
  const ParamEntryPtr channels = GlobalConfig().FindEntry("RadioChannels");
  return channels ? channels->FindEntry("VehicleChannel") : ParamEntryPtr();
}

}  // namespace
}  // namespace vehicle_channel

UnitVehicleChannel::UnitVehicleChannel(Transport& vehicle)
    : vehicle_(vehicle), channel_(new RadioChannel(RadioChannel::kVehicleKind, vehicle_channel::VehicleChannelClass())) {}

void UnitVehicleChannel::Simulate(float deltaT) { channel_->Simulate(deltaT, &vehicle_); }

std::unique_ptr<VehicleRadioChannel> UnitVehicleRadio::MakeChannel(Transport& vehicle) {
  return std::make_unique<UnitVehicleChannel>(vehicle);
}
