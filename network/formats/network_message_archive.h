#pragma once
// The archive form of the few message types that can be written into a
// configuration archive (saves of pending messages), and of the network ids
// inside them. A message is saved as its type number ("type") and a member
// class "MsgBody" holding its fields by name.

#include <functional>

#include "banks/streams/load_save_error.h"
#include "network/formats/network_value_types.h"

class NetworkMessage;
class ParamArchive;

// Saves or loads "creator" and "id" in the archive's current class. Nothing
// is written or read for archives of the versions 0x10000 to 0x1FFFF, nor
// saved for an id whose creator is below 2 (no object, or a static map
// object that the map recreates); a missing "creator" loads creator 0.
LSError SerializeNetworkRef(ParamArchive& archive, NetworkRef& ref);
// The same inside the member class `name`; a class missing on load leaves
// the id unchanged.
LSError SerializeNetworkRefMember(ParamArchive& archive, const char* name, NetworkRef& ref);

// A member class `name` with "items" (the count) and one class "Item%d" per
// element holding the element's id as above. An empty array writes nothing;
// a class without "items" loads as many elements as it has entries; a
// missing class loads an empty array.
LSError SerializeNetworkRefArray(ParamArchive& archive, const char* name, NetworkRefArray& array);

// An array entry of numbers, one per byte, each saved as a signed value from
// -128 to 127 and loaded into its low byte. An empty array writes nothing; a
// missing entry loads an empty array.
LSError SerializeNetworkBytes(ParamArchive& archive, const char* name, NetworkRawData& bytes);

// The frame around a selected message's fields: on save "type" with the
// message's type number, then the class "MsgBody" in which `body` runs. A
// load does not read "type" (the caller made the message from it) and
// changes nothing when "MsgBody" is missing.
LSError SerializeNetworkMessageBody(NetworkMessage& message, ParamArchive& archive,
                                    const std::function<LSError(ParamArchive&)>& body);

// The member version from which the fields of a message body are kept.
inline constexpr int kNetworkMessageArchiveVersion = 1;
