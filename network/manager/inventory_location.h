#pragma once
// Where an item lies in an inventory: the kind of place and the slot,
// proxy, row and column or ground position it needs. The request a client
// sends names the parent and item by object, the owner's swap by id.

#include <cstdint>

#include "core/math/vector3.h"

struct InventoryPlace {
  enum Type : int32_t {
    kUnknown = 0,
    kGround = 1,
    kAttachment = 2,
    kCargo = 3,
    kHands = 4,
    kProxyCargo = 5,
    kVehicle = 6
  };
  int32_t type = kUnknown;
  int32_t slot = -1;
  int32_t pxy = -1;
  int32_t row = -1;
  int32_t col = -1;
  Vector3 pos{0.0f, 0.0f, 0.0f};

  // Whether the place is complete for its type, given whether a parent and
  // an item are named; `magazine` allows an attachment without a slot.
  bool IsComplete(bool hasParent, bool hasItem, bool magazine = false) const;
};
