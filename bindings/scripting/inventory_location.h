#pragma once
// The inventory natives and actions hand items around by the entity
// layer's location record, and pick candidates by location-type bits.

#include <cstdint>

#include "entities/inventory_location.h"

namespace game {

using InventoryLocation = ::InventoryLocation;

// The location-type bits the candidate searches take.
inline constexpr int32_t kLocationMaskHeld = 60;   // attachment, cargo, hands, proxy cargo
inline constexpr int32_t kLocationMaskCargo = 40;  // cargo, proxy cargo

}  // namespace game
