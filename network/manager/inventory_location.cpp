/*
 * Decides from the kind of place which of parent, item and indices must be given.
 */
#include "network/manager/inventory_location.h"

bool InventoryPlace::IsComplete(bool hasParent, bool hasItem, bool magazine) const {
  switch (type) {
    case kGround:
      return hasItem;
    case kAttachment:
      // A magazine may leave the slot at -1.
      return hasParent && hasItem && (slot != -1 || magazine);
    case kCargo:
      return hasParent && hasItem && row != -1 && col != -1;
    case kProxyCargo:
      return hasParent && hasItem && row != -1 && col != -1 && pxy != -1;
    case kHands:
    case kVehicle:
      return hasParent && hasItem;
    default:
      return false;
  }
}
