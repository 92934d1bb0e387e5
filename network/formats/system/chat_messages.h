#pragma once
// The text chat line, a player's voice mute list and the creation of a
// custom radio channel.

#include <cstdint>
#include <span>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/shared_records.h"
#include "network/formats/system/system_message_types.h"

class NetworkChatRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t channel = 0;
  NetworkRef sender;
  NetworkRefArray units;
  RString name;
  RString text;
};
using NetworkMessageChat = NetworkSystemMessage<NetworkChatRecord, 15>;

// The names of the players whose voice the sender has muted.
using NetworkMessageMuteList = NetworkSystemMessage<NetworkTextListRecord, 93>;

// Channel indices 6 to 15 are the custom radio channels 1 to 10.
class NetworkCreateRadioChannelRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  int32_t channel = 0;
  int32_t color = -1;
  RString label;
  RString callSign;
  NetworkRefArray units;
};
using NetworkMessageCreateRadioChannel = NetworkSystemMessage<NetworkCreateRadioChannelRecord, 142>;

std::span<const NetworkMessageTypeBinding> ChatMessageTypes();
