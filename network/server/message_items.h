#pragma once
// A received record's items read and written by name, for the checks that
// need the ids a message names whether or not the objects are known here.

#include <cstdint>
#include <optional>

#include "network/formats/network_data_type.h"
#include "network/messages/network_id.h"

class NetworkMessage;

// The item's storage in the record, when the record's type has an item of
// that name and data type bound to a field; null otherwise.
void* MessageItem(NetworkMessage& message, int32_t type, const char* name,
                  NetworkDataType dataType);

template <class T>
T* MessageItemAs(NetworkMessage& message, int32_t type, const char* name,
                 NetworkDataType dataType) {
  return static_cast<T*>(MessageItem(message, type, name, dataType));
}

// The id a Ref item holds; the null id when the item is missing.
NetworkId MessageRef(NetworkMessage& message, int32_t type, const char* name);
// False when the record has no such item.
bool SetMessageRef(NetworkMessage& message, int32_t type, const char* name, const NetworkId& id);
std::optional<int32_t> MessageInt(NetworkMessage& message, int32_t type, const char* name);
