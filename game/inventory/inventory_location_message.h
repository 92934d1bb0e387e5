#pragma once
// An inventory location in its network form, message type 91: the record
// nested in the AI entity's update and in the inventory command. Ids name
// the parent and the item; a received id that names no AI entity here
// (zero among them) leaves that link unset.

#include <cstdint>

#include "entities/inventory_location.h"

class NetworkComponent;
class NetworkMessage;
class NetworkMessageContext;

inline constexpr int32_t kInventoryLocationMessageType = 91;

// Fills a type-91 record from the location. A parent or item without a
// network id is sent as id zero with one report line each. False when the
// record is not of type 91.
bool WriteInventoryLocationRecord(const InventoryLocation& location, NetworkMessage& record);

// The location a type-91 record carries, its ids resolved through the
// component. False, leaving `location` as it was, for a record not of type
// 91, a kind outside the known ones, or a position or orientation that is
// no finite number; an orientation of length zero reads as none.
bool ReadInventoryLocationRecord(const NetworkMessage& record, NetworkComponent* component,
                                 InventoryLocation& location);

// Either of the two in the context's direction: 0 done, 2 a record refused.
int32_t TransferInventoryLocation(const NetworkMessageContext& context, InventoryLocation& location);
