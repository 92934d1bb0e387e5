#include "game/inventory/crew_position_inventory.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace crew_position_inventory {
namespace {

MissingHookNotice gNotice{"Vehicle crew positions as inventory places (answered: not present)"};
CrewPositionInventory gStandIn;
std::atomic<CrewPositionInventory*> gInstalled{nullptr};

}  // namespace
}  // namespace crew_position_inventory

bool CrewPositionInventory::CanRemovePerson(const InventoryLocation&) {
  crew_position_inventory::gNotice.Report();
  return false;
}

bool CrewPositionInventory::GetIn(const InventoryLocation&) {
  crew_position_inventory::gNotice.Report();
  return false;
}

bool CrewPositionInventory::GetOut(const InventoryLocation&) {
  crew_position_inventory::gNotice.Report();
  return false;
}

CrewPositionInventory& CurrentCrewPositions() {
  CrewPositionInventory* const installed = crew_position_inventory::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : crew_position_inventory::gStandIn;
}

// The pointer is not owned: install null or another handler before destroying the current one. The
// release store pairs with the acquire load above, so a thread that sees the pointer also sees the
// object as it was built.
void InstallCrewPositions(CrewPositionInventory* positions) {
  crew_position_inventory::gInstalled.store(positions, std::memory_order_release);
}
