#include "world/world_inventory_actions.h"

namespace {

WorldInventoryActions* installedInventoryActions = nullptr;

}  // namespace

WorldInventoryActions& TheWorldInventoryActions() {
  static WorldInventoryActions standIn;
  return installedInventoryActions != nullptr ? *installedInventoryActions : standIn;
}

WorldInventoryActions* InstallWorldInventoryActions(WorldInventoryActions* actions) {
  WorldInventoryActions* const previous = installedInventoryActions;
  // Ownership stays with the caller, who can reinstall the returned pointer later.
  installedInventoryActions = actions;
  return previous;
}
