#pragma once
// Messages by which a client logs in and learns who it is, and by which the
// server announces players, their client states and connection statistics,
// its own state, time, name and time-out, the client's admin rights, the
// person a player controls, a voice NAT result and the keys of a connection.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_format_builder.h"
#include "network/formats/system/system_message_types.h"

class NetworkPlayerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t player = 0;
  RString name;
  RString shardId;
  bool server = false;
  bool vonDisabled = false;
  int32_t vonCodecQuality = 3;
  int64_t steamServerId = 0;
  bool steamSecure = false;
  int32_t sigVerRequired = 0;
  int32_t createTime = 0;
};
using NetworkMessagePlayer = NetworkSystemMessage<NetworkPlayerRecord, 2>;

class NetworkServerStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t serverState = 0;
};
using NetworkMessageServerState = NetworkSystemMessage<NetworkServerStateRecord, 4>;

class NetworkPlayerClientStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  int32_t clientState = 0;
};
using NetworkMessagePlayerClientState = NetworkSystemMessage<NetworkPlayerClientStateRecord, 6>;

class NetworkSendServerStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t priority = 0;
  float timeout = 0.0f;
  RString message;
};
using NetworkMessageSendServerState = NetworkSystemMessage<NetworkSendServerStateRecord, 9>;

// A player's identity as its client states it: claims, not facts (see the
// builder), and a ticket that is a credential.
class NetworkLoginRecord : public NetworkMessage {
 public:
  // Shared with type 82: update class 2 builds the nine PlayerUpdate items,
  // every other value the twenty Login items.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  int32_t playerid = 0;
  int32_t inaddr = 0;
  int64_t steamID = 0;
  NetworkRawData steamSessionTicket;
  RString id;
  RString name;
  RString face;
  RString glasses;
  RString speaker;
  float pitch = 1.0f;
  RString squad;
  RString fullname;
  RString email;
  RString icq;
  RString remark;
  int32_t filesCount = 0;
  int32_t clientState = 0;
  int32_t version = 0;
  int32_t build = -1;
};
using NetworkMessageLogin = NetworkSystemMessage<NetworkLoginRecord, 13>;

class NetworkLogoutRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
};
using NetworkMessageLogout = NetworkSystemMessage<NetworkLogoutRecord, 14>;

class NetworkSelectPlayerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t player = 1;
  int32_t creator = 0;
  int64_t id = 0;
  Vector3 position = kUnsetNetworkVector;
  bool respawn = false;
};
using NetworkMessageSelectPlayer = NetworkSystemMessage<NetworkSelectPlayerRecord, 21>;

// The connection statistics and rights of one player identity, sent as an
// update of it: its items travel only when its change mask says so. Its
// format is built by NetworkLoginRecord::CreateFormat with update class 2.
class NetworkMessagePlayerUpdate final : public NetworkMessageDiffed {
 public:
  static constexpr int32_t kType = 82;

  const char* GetClassName() const override { return "NetworkMessagePlayerUpdate"; }
  // Updates do not name their own type.
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  float CalculateInitialError() const override { return kNetworkAlwaysSendError; }
  void* Field(int32_t index) override;

  static void ScanOffsets(NetworkMessageFormat& format);

  int32_t dpnid = 0;
  int32_t minPing = 10;
  int32_t avgPing = 100;
  int32_t maxPing = 1000;
  int32_t minBandwidth = 2;
  int32_t avgBandwidth = 14;
  int32_t maxBandwidth = 28;
  int32_t desync = 0;
  int32_t rights = 0;
};

class NetworkServerTimeoutRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t timeout = 0;
};
using NetworkMessageServerTimeout = NetworkSystemMessage<NetworkServerTimeoutRecord, 106>;

class NetworkNatNegResultRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpnid = 0;
  bool result = false;
};
using NetworkMessageNatNegResult = NetworkSystemMessage<NetworkNatNegResultRecord, 132>;

class NetworkServerTimeRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The mission time; the message's own network time is NetworkMessage::time.
  int32_t time = 0;
  int32_t endTime = 0;
  NetworkRawData timeContent;
  int32_t timeOnServer = 0;
  bool initial = false;
};
using NetworkMessageServerTime = NetworkSystemMessage<NetworkServerTimeRecord, 134>;

class NetworkServerAdminRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  bool admin = false;
  int32_t gameMaster = 0;
};
using NetworkMessageServerAdmin = NetworkSystemMessage<NetworkServerAdminRecord, 135>;

class NetworkServerInfoRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString hostname;
};
using NetworkMessageServerInfo = NetworkSystemMessage<NetworkServerInfoRecord, 147>;

class NetworkPublicKeyRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRawData key;
};
using NetworkMessagePublicKey = NetworkSystemMessage<NetworkPublicKeyRecord, 233>;
using NetworkMessagePublicKeyAck = NetworkSystemMessage<NetworkPublicKeyRecord, 234>;

std::span<const NetworkMessageTypeBinding> LoginAndServerStateMessageTypes();
