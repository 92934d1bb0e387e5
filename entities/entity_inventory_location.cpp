#include "entities/entity_inventory_location.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace entity_inventory_location {
namespace {

class NoInventoryLocations final : public EntityInventoryLocations {
 public:
  void SetGroundLocation(EntityAI&, const Vector3&, const Quaternion&) override { notice_.Report(); }

 private:
  MissingHookNotice notice_{"The inventory locations of received entities"};
};

NoInventoryLocations gStandIn;
std::atomic<EntityInventoryLocations*> gInstalled{nullptr};

}  // namespace
}  // namespace entity_inventory_location

EntityInventoryLocations& CurrentEntityInventoryLocations() {
  EntityInventoryLocations* const installed = entity_inventory_location::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : entity_inventory_location::gStandIn;
}

// Only the pointer is stored, so the object must outlive every use made through it.
void InstallEntityInventoryLocations(EntityInventoryLocations* locations) {
  entity_inventory_location::gInstalled.store(locations, std::memory_order_release);
}
