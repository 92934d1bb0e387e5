/*
 * Wraps the lookup of a record's item by name and type, so that callers get ids and integers as
 * values instead of raw storage pointers.
 */
#include "network/server/message_items.h"

#include "network/formats/network_message.h"
#include "network/messages/object_message_items.h"

void* MessageItem(NetworkMessage& message, int32_t type, const char* name,
                  NetworkDataType dataType) {
  return MessageItemField(message, type, name, dataType);
}

NetworkId MessageRef(NetworkMessage& message, int32_t type, const char* name) {
  const auto* const ref = MessageItemAs<NetworkRef>(message, type, name, NetworkDataType::Ref);
  return ref != nullptr ? NetworkId(*ref) : NetworkId{};
}

// Writes into the record itself; a missing item leaves the record as it was.
bool SetMessageRef(NetworkMessage& message, int32_t type, const char* name, const NetworkId& id) {
  auto* const ref = MessageItemAs<NetworkRef>(message, type, name, NetworkDataType::Ref);
  if (ref == nullptr) return false;
  *ref = id.ToRef();
  return true;
}

// An empty result means a missing item, which a plain 0 could not tell apart from a stored zero.
std::optional<int32_t> MessageInt(NetworkMessage& message, int32_t type, const char* name) {
  const auto* const value = MessageItemAs<int32_t>(message, type, name, NetworkDataType::Integer);
  if (value == nullptr) return std::nullopt;
  return *value;
}
