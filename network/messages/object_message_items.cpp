/*
 * Finds an item by name in its type's format and reads or writes the value directly in the
 * message's storage. The typed accessors all rest on ItemField, which hands out an untyped pointer
 * after checking the message type, the item's data type and its binding. Each accessor must
 * therefore pair its C++ type with the matching NetworkDataType, as the compiler cannot check the
 * cast. A failed lookup comes back as an empty optional, null or false.
 */
#include "network/messages/object_message_items.h"

#include <strings.h>

#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"

namespace {

const void* ItemField(const NetworkMessage& message, int32_t type, const char* name,
                      NetworkDataType expected) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  // Offsets belong to one format, so a message of another type is refused before any offset is
  // applied to it.
  if (format == nullptr || message.FormatType() != type) return nullptr;
  for (int i = 0; i < format->NItems(); ++i) {
    const NetworkMessageFormatItem& item = format->Item(i);
    if (strcasecmp(item.name.CStr(), name) != 0) continue;
    // The first item with the name decides: a wrong data type or an unbound offset ends the
    // search.
    if (item.value.DataType() != expected || item.offset == NetworkMessageFormatItem::kUnbound) {
      return nullptr;
    }
    return message.Field(item.offset);
  }
  return nullptr;
}

template <class T>
bool SetItem(NetworkMessage& message, int32_t type, const char* name, NetworkDataType expected,
             const T& value) {
  // The message arrived non-const, so removing the const that ItemField added is allowed.
  void* field = const_cast<void*>(ItemField(message, type, name, expected));
  if (field == nullptr) return false;
  *static_cast<T*>(field) = value;
  return true;
}

template <class T>
std::optional<T> Item(const NetworkMessage& message, int32_t type, const char* name,
                      NetworkDataType expected) {
  const void* field = ItemField(message, type, name, expected);
  if (field == nullptr) return std::nullopt;
  // The value is copied out, so the result does not depend on the message staying alive.
  return *static_cast<const T*>(field);
}

// The one list behind both the span and the membership test. It is unsorted, so it has to be
// searched from end to end.
constexpr int32_t kObjectCreationTypes[] = {42, 49, 54, 100, 103, 137, 44,  51, 52,
                                            53, 55, 58, 85,  98,  99,  222, 225};

}  // namespace

void* MessageItemField(NetworkMessage& message, int32_t type, const char* name,
                       NetworkDataType dataType) {
  return const_cast<void*>(ItemField(message, type, name, dataType));
}

std::span<const int32_t> ObjectCreationTypes() {
  // The array has static storage, so the span stays valid after the return.
  return kObjectCreationTypes;
}

bool IsObjectCreationType(int32_t type) {
  for (const int32_t creation : kObjectCreationTypes) {
    if (creation == type) return true;
  }
  return false;
}

std::optional<NetworkId> ObjectMessageId(const NetworkMessage& message) {
  // The id is read through the message's class and not its format, so no type number is needed.
  const auto* object = dynamic_cast<const NetworkMessageNetworkObject*>(&message);
  if (object == nullptr) return std::nullopt;
  return NetworkId(object->objectCreator, object->objectId);
}

std::optional<Vector3> MessageVectorItem(const NetworkMessage& message, int32_t type,
                                         const char* name) {
  return Item<Vector3>(message, type, name, NetworkDataType::Vector);
}

std::optional<float> MessageFloatItem(const NetworkMessage& message, int32_t type,
                                      const char* name) {
  return Item<float>(message, type, name, NetworkDataType::Float);
}

std::optional<int32_t> MessageIntegerItem(const NetworkMessage& message, int32_t type,
                                          const char* name) {
  return Item<int32_t>(message, type, name, NetworkDataType::Integer);
}

std::optional<Matrix3> MessageMatrixItem(const NetworkMessage& message, int32_t type,
                                         const char* name) {
  std::optional<Matrix3> matrix = Item<Matrix3>(message, type, name, NetworkDataType::Matrix);
  // A matrix item may carry either data type. The first lookup stops at the name when the type
  // differs, so a second full lookup is needed.
  if (!matrix) matrix = Item<Matrix3>(message, type, name, NetworkDataType::RawMatrix);
  return matrix;
}

std::optional<NetworkId> MessageRefItem(const NetworkMessage& message, int32_t type,
                                        const char* name) {
  const std::optional<NetworkRef> ref = Item<NetworkRef>(message, type, name, NetworkDataType::Ref);
  if (!ref) return std::nullopt;
  // A stored {0,0} comes back as an id with creator 0; an empty optional means that the item
  // itself was not found.
  return NetworkId(*ref);
}

bool SetMessageIntegerItem(NetworkMessage& message, int32_t type, const char* name, int32_t value) {
  return SetItem(message, type, name, NetworkDataType::Integer, value);
}

bool SetMessageBoolItem(NetworkMessage& message, int32_t type, const char* name, bool value) {
  return SetItem(message, type, name, NetworkDataType::Bool, value);
}

bool SetMessageStringItem(NetworkMessage& message, int32_t type, const char* name,
                          const char* value) {
  // The text is wrapped first so that T becomes RString, the type stored in the field, and not a
  // character pointer.
  return SetItem(message, type, name, NetworkDataType::String, RString(value));
}

bool SetMessageVectorItem(NetworkMessage& message, int32_t type, const char* name,
                          const Vector3& value) {
  return SetItem(message, type, name, NetworkDataType::Vector, value);
}
