#pragma once
// The formats and constructors of the message types, by type number. Every
// type number has one format object for the life of the process; a type is
// registered when its format has been filled and its record class can be
// made. Both tables are filled once, before the first message, and only
// read afterwards.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"

inline constexpr int32_t kNetworkMessageTypeCount = 235;

using NetworkMessageCreator = NetworkMessage* (*)();

// The format object of a type number 0..234 (filled or not); null outside.
NetworkMessageFormat* NetworkFormatObject(int32_t type);
// The format of a registered type; null for any other number.
const NetworkMessageFormat* GetNetworkMessageFormat(int32_t type);

// Records the constructor of a type whose format is filled (a later call
// replaces it), or forgets it.
void RegisterNetworkMessageCreator(int32_t type, NetworkMessageCreator create);
void UnregisterNetworkMessageCreator(int32_t type);

// The constructor of a registered type; null for any other number.
NetworkMessageCreator GetNetworkMessageCreator(int32_t type);

// A new record of the type, with every bound field set to its item's
// default. Unregistered numbers report "Unregistered message type %s" with
// the type's name through ErrF and give null.
NetworkMessageRef CreateNetworkMessage(int32_t type);

// The type's name; "" for reserved and unknown numbers.
const char* GetNetworkMessageTypeName(int32_t type);
