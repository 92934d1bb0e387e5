#pragma once
// Reading one named item of a received object message through its type's
// format, checked against the item's data type: the dispatcher rows that
// look into a message (its position, its damage, the object it names) use
// these instead of the message's class.

#include <cstdint>
#include <optional>
#include <span>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "network/formats/network_data_type.h"
#include "network/messages/network_id.h"

class NetworkMessage;

// The message types that create an object on their receiver.
std::span<const int32_t> ObjectCreationTypes();
bool IsObjectCreationType(int32_t type);

// The object an object message is about ("objectCreator", "objectId");
// none for a message that is not an object message.
std::optional<NetworkId> ObjectMessageId(const NetworkMessage& message);

// The storage of the named item in the message's record, when its type's
// format has an item of that name (letter case ignored) and data type bound
// to a field; null otherwise.
void* MessageItemField(NetworkMessage& message, int32_t type, const char* name,
                       NetworkDataType dataType);

std::optional<Vector3> MessageVectorItem(const NetworkMessage& message, int32_t type,
                                         const char* name);
std::optional<float> MessageFloatItem(const NetworkMessage& message, int32_t type,
                                      const char* name);
std::optional<int32_t> MessageIntegerItem(const NetworkMessage& message, int32_t type,
                                          const char* name);
std::optional<Matrix3> MessageMatrixItem(const NetworkMessage& message, int32_t type,
                                         const char* name);
std::optional<NetworkId> MessageRefItem(const NetworkMessage& message, int32_t type,
                                        const char* name);

// Writing one item; false when the type's format has no such item of that
// data type.
bool SetMessageIntegerItem(NetworkMessage& message, int32_t type, const char* name, int32_t value);
bool SetMessageVectorItem(NetworkMessage& message, int32_t type, const char* name,
                          const Vector3& value);
bool SetMessageBoolItem(NetworkMessage& message, int32_t type, const char* name, bool value);
bool SetMessageStringItem(NetworkMessage& message, int32_t type, const char* name,
                          const char* value);
