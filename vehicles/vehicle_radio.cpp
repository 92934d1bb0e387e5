/*
 * Keeps the installed radio as an unowned pointer, which must stay alive while installed. With
 * none installed a function-local base object answers, and its MakeChannel gives a null channel.
 */
#include "vehicles/vehicle_radio.h"

namespace vehicle_radio {
namespace {

VehicleRadio* gInstalled = nullptr;

}  // namespace
}  // namespace vehicle_radio

std::unique_ptr<VehicleRadioChannel> VehicleRadio::MakeChannel(Transport&) { return nullptr; }

VehicleRadio& CurrentVehicleRadio() {
  static VehicleRadio none;
  return vehicle_radio::gInstalled != nullptr ? *vehicle_radio::gInstalled : none;
}

VehicleRadio* InstallVehicleRadio(VehicleRadio* radio) {
  VehicleRadio* const previous = vehicle_radio::gInstalled;
  vehicle_radio::gInstalled = radio;
  return previous;
}
