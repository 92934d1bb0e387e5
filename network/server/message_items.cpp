#include "network/server/message_items.h"

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_text.h"

void* MessageItem(NetworkMessage& message, int32_t type, const char* name,
                  NetworkDataType dataType) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr || message.FormatType() != type) return nullptr;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (!NetworkSameTextIgnoringCase(item.name.CStr(), name)) continue;
    if (item.value.DataType() != dataType || item.offset < 0) return nullptr;
    return message.Field(item.offset);
  }
  return nullptr;
}

NetworkId MessageRef(NetworkMessage& message, int32_t type, const char* name) {
  const auto* const ref = MessageItemAs<NetworkRef>(message, type, name, NetworkDataType::Ref);
  return ref != nullptr ? NetworkId(*ref) : NetworkId{};
}

bool SetMessageRef(NetworkMessage& message, int32_t type, const char* name, const NetworkId& id) {
  auto* const ref = MessageItemAs<NetworkRef>(message, type, name, NetworkDataType::Ref);
  if (ref == nullptr) return false;
  *ref = id.ToRef();
  return true;
}

std::optional<int32_t> MessageInt(NetworkMessage& message, int32_t type, const char* name) {
  const auto* const value = MessageItemAs<int32_t>(message, type, name, NetworkDataType::Integer);
  if (value == nullptr) return std::nullopt;
  return *value;
}
