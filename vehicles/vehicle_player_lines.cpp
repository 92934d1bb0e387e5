#include "vehicles/vehicle_player_lines.h"

#include "entities/entity_type_links.h"

namespace vehicle_player_lines {
namespace {

VehiclePlayerLines* gInstalled = nullptr;

}  // namespace
}  // namespace vehicle_player_lines

void VehiclePlayerLines::TellPlayer(const Person&, const char*) {
  ReportAbsentOnce("Vehicle lines to players", "no line sent");
}

VehiclePlayerLines& CurrentVehiclePlayerLines() {
  static VehiclePlayerLines standIn;
  return vehicle_player_lines::gInstalled != nullptr ? *vehicle_player_lines::gInstalled : standIn;
}

VehiclePlayerLines* InstallVehiclePlayerLines(VehiclePlayerLines* chat) {
  VehiclePlayerLines* const previous = vehicle_player_lines::gInstalled;
  vehicle_player_lines::gInstalled = chat;
  return previous;
}
