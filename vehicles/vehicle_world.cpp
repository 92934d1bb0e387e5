/*
 * Keeps the installed World as an unowned pointer and otherwise answers with a base object built
 * on first use. In that object the camera switch and both list calls only report, while the
 * defaults inline in the header stay silent.
 */
#include "vehicles/vehicle_world.h"

#include "entities/entity_type_links.h"

namespace vehicle_world {
namespace {

VehicleWorld* gInstalled = nullptr;

}  // namespace
}  // namespace vehicle_world

void VehicleWorld::ReportStandIn() { ReportAbsentOnce("The World of vehicles", "no camera, player or lists"); }

void VehicleWorld::SwitchCamera(Entity&, int32_t) { ReportStandIn(); }
void VehicleWorld::AddToVehicleLists(Person&) { ReportStandIn(); }
void VehicleWorld::RemoveFromLists(Person&) { ReportStandIn(); }

VehicleWorld& CurrentVehicleWorld() {
  static VehicleWorld standIn;
  return vehicle_world::gInstalled != nullptr ? *vehicle_world::gInstalled : standIn;
}

VehicleWorld* InstallVehicleWorld(VehicleWorld* world) {
  VehicleWorld* const previous = vehicle_world::gInstalled;
  vehicle_world::gInstalled = world;
  return previous;
}
