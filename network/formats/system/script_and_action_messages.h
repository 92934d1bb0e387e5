/*
 * Pairs each record class, which holds the plain fields, with an alias that wraps it in
 * NetworkSystemMessage and so fixes its type number. The static CreateFormat and ScanOffsets
 * describe the class as a whole and need no instance, while the virtual Field works on one record.
 * Code creates and sends the alias types; the records supply layout and defaults. A member's type
 * and initialiser have to match the item of the same name in CreateFormat.
 */
#pragma once
// Messages that carry commands and script traffic (network commands, public
// variables, remote procedure calls, synchronised variables), actions and
// crafting recipes, and the tracking of AI agents shown on clients.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// Carries a command number and an opaque block of data; the format knows nothing of how the block
// is laid out for each type.
class NetworkCommandRecord : public NetworkMessage {
 public:
  // The implementations in this group ignore updateClass, so one format serves every class of
  // update. The reference returned is the format passed in.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  // Gives the address of the member at this position, or null when the position is out of range.
  // The caller must know the member's type from the format.
  void* Field(int32_t index) override;

  int32_t type = 0;
  NetworkRawData content;
};
using NetworkMessageNetworkCommand = NetworkSystemMessage<NetworkCommandRecord, 79>;

// The one record of this group that supports an archive, through the CanSerialize and Serialize
// pair below.
class NetworkPublicVariableToRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  // Must stay true as long as Serialize is overridden here, since it announces that support.
  bool CanSerialize() const override { return true; }
  // Handles name, value and player in that order and returns the first error, or LSOK.
  LSError Serialize(ParamArchive& archive) override;

  RString name;
  NetworkRawData value;
  int32_t player = 0;
};
using NetworkMessagePublicVariableTo = NetworkSystemMessage<NetworkPublicVariableToRecord, 148>;

// Remote call: a recipient, a target object and packed parameters.
class NetworkScriptRPCRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef recipient;
  // The same -1 is the default in the format; change both together.
  int32_t rpcType = -1;
  NetworkRef rpcTarget;
  NetworkRawData rpcParams;
};
using NetworkMessageScriptRPC = NetworkSystemMessage<NetworkScriptRPCRecord, 158>;

class NetworkProcessActionRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t actionType = -1;
  NetworkRef actionTarget;
  NetworkRawData actionParams;
  // Declared last and bound last, at position 3.
  NetworkRef unit;
};
using NetworkMessageProcessAction = NetworkSystemMessage<NetworkProcessActionRecord, 176>;

// Names the recipe by text and the person and two items by reference.
class NetworkProcessRecipeRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString recipe;
  NetworkRef person;
  NetworkRef item1;
  NetworkRef item2;
};
using NetworkMessageProcessRecipe = NetworkSystemMessage<NetworkProcessRecipeRecord, 182>;

class NetworkSynchronizeVariableRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Position 0; the text fields follow at positions 1 and 3, with coef between them.
  NetworkRef veh;
  RString name;
  float coef = 0.0f;
  RString handler;
};
using NetworkMessageSynchronizeVariable =
    NetworkSystemMessage<NetworkSynchronizeVariableRecord, 207>;

class NetworkTrackingAddAgentRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // 64 bits wide to match its Int64 item; a narrower member would be overrun by a value written
  // through Field.
  int64_t agentId = 0;
  RString agentType;
};
using NetworkMessageTrackingAddAgent = NetworkSystemMessage<NetworkTrackingAddAgentRecord, 229>;

class NetworkTrackingRemoveAgentRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int64_t agentId = 0;
};
using NetworkMessageTrackingRemoveAgent =
    NetworkSystemMessage<NetworkTrackingRemoveAgentRecord, 230>;

// One point of an agent's track, keyed by agentId and segmentId, the same pair the removing
// message carries.
class NetworkTrackingAddAgentPointRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int64_t agentId = 0;
  int32_t segmentId = 0;
  // Has no initialiser, so its starting value is whatever the Vector3 constructor gives.
  Vector3 position;
  int32_t groupSize = 0;
};
using NetworkMessageTrackingAddAgentPoint =
    NetworkSystemMessage<NetworkTrackingAddAgentPointRecord, 231>;

class NetworkTrackingRemoveAgentPointRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int64_t agentId = 0;
  int32_t segmentId = 0;
};
using NetworkMessageTrackingRemoveAgentPoint =
    NetworkSystemMessage<NetworkTrackingRemoveAgentPointRecord, 232>;

// Returns one binding for each of the ten aliases above; the data behind the span lives as long as
// the program.
std::span<const NetworkMessageTypeBinding> ScriptAndActionMessageTypes();
