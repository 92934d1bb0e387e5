#pragma once
// Messages that accompany a connection once a player is logged in: client
// state, persistent ("hive") state, player clean-up, direct voice set-up,
// disconnect notice, console-platform identities, the client-information
// position update and client diagnostics.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_format_builder.h"
#include "network/formats/system/system_message_types.h"

class NetworkClientStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t clientState = 0;
};
using NetworkMessageClientState = NetworkSystemMessage<NetworkClientStateRecord, 5>;

// The server answers from the object it associates with the sender and
// never reads "type".
class NetworkAskForHiveUpdateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t type = 0;
};
using NetworkMessageAskForHiveUpdate = NetworkSystemMessage<NetworkAskForHiveUpdateRecord, 7>;

class NetworkAskForHiveUpdateResponseRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRawData binData;
};
using NetworkMessageAskForHiveUpdateResponse =
    NetworkSystemMessage<NetworkAskForHiveUpdateResponseRecord, 8>;

// The person to clean up, by creator and an id that travels in 32 bits.
class NetworkCleanupPlayerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  int32_t creator = 0;
  int32_t id = 0;
};
using NetworkMessageCleanupPlayer = NetworkSystemMessage<NetworkCleanupPlayerRecord, 95>;

// A client's voice endpoint as the client reports it. Addresses are IPv4
// addresses whose four bytes travel in dotted order.
class NetworkAskConnectVoiceRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t publicAddr = 0;
  int32_t privateAddr = 0;
  int32_t voicePort = 0;
  int32_t verNo = 0;
};
using NetworkMessageAskConnectVoice = NetworkSystemMessage<NetworkAskConnectVoiceRecord, 118>;

// Connect voice directly to player "dpnid" at "addr" and "port" (host order).
class NetworkConnectVoiceDirectRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  int32_t addr = 0;
  int32_t port = 0;
  bool direct = true;
};
using NetworkMessageConnectVoiceDirect = NetworkSystemMessage<NetworkConnectVoiceDirectRecord, 119>;

class NetworkConnectVoiceNatNegRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  int32_t cookie = 0;
  int32_t clientIndex = 0;
};
using NetworkMessageConnectVoiceNatNeg = NetworkSystemMessage<NetworkConnectVoiceNatNegRecord, 120>;

class NetworkDisconnectRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString message;
};
using NetworkMessageDisconnect = NetworkSystemMessage<NetworkDisconnectRecord, 121>;

class NetworkAskForArbitrationRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int64_t sessionNonce = 0;
};
using NetworkMessageAskForArbitration = NetworkSystemMessage<NetworkAskForArbitrationRecord, 123>;

class NetworkLocPlayerInfoRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int64_t xuid = 0;
  int32_t xuidFlags = 0;
  bool signedToLive = false;
};
using NetworkMessageLocPlayerInfo = NetworkSystemMessage<NetworkLocPlayerInfoRecord, 130>;

// Elements are type 130 messages.
class NetworkLocPlayerInfoListRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  AutoArray<NetworkMessageRef> localPlayerInfoList;
};
using NetworkMessageLocPlayerInfoList = NetworkSystemMessage<NetworkLocPlayerInfoListRecord, 131>;

// The position update of a player's client-information object: an object
// message whose two own items travel only when they changed.
class NetworkMessageUpdateClientInfoDpid final : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kType = 133;

  const char* GetClassName() const override { return "NetworkMessageUpdateClientInfoDpid"; }
  // Update messages of this class do not name their type.
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;

  // Update class 0 adds nothing; 2 the object reference items, then
  // "cameraPosition" and "dpnid"; any other only the object reference items.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);

  // Appends one bit per own item to the mask, in item order: 1 where the
  // value differs from the reference's and is kept; 0 where it does not,
  // and the field is cleared (the zero vector, 0) so it costs nothing.
  void DiffAgainst(const NetworkMessageUpdateClientInfoDpid& reference, NetworkDiffMask& mask);

  Vector3 cameraPosition = kUnsetNetworkVector;
  int32_t dpnid = 0;
};

// Diagnostics text from a client.
class NetworkClientDiagToServerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString response;
};
using NetworkMessageClientDiagToServer = NetworkSystemMessage<NetworkClientDiagToServerRecord, 210>;

std::span<const NetworkMessageTypeBinding> ConnectionMessageTypes();
