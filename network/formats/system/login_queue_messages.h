#pragma once
// Messages that carry a player through the login queue (waiting, preloading
// around the spawn camera, choosing clothes and character type), the respawn
// request, the player status screen, the server's view of an entity's
// position and script code run on one client.

#include <cstdint>
#include <span>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_format_builder.h"
#include "network/formats/system/system_message_types.h"

class NetworkSpawnForPlayerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  RString code;
  NetworkRawData value;
  int32_t verifyToken = 0;
};
using NetworkMessageSpawnForPlayer = NetworkSystemMessage<NetworkSpawnForPlayerRecord, 149>;

class NetworkPositionOnServerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef entity;
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 position;
  Vector3 speed = Vector3(0.0f, 0.0f, 1.0f);
  Vector3 bbMin;
  Vector3 bbMax;
};
using NetworkMessagePositionOnServer = NetworkSystemMessage<NetworkPositionOnServerRecord, 215>;

// Types 216 and 218: one builder, and the offset table of type 35, whose
// record keeps the same one field in the same place.
class NetworkRequestRespawnRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpid = 1;
};
using NetworkMessageRequestRespawn = NetworkSystemMessage<NetworkRequestRespawnRecord, 216>;
using NetworkMessageLoginQueueWaitDone = NetworkSystemMessage<NetworkRequestRespawnRecord, 218>;

class NetworkLoginQueueWaitRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The wait's time value; the network time is NetworkMessage::time.
  int32_t time = 1;
  bool newCharacter = false;
};
using NetworkMessageLoginQueueWait = NetworkSystemMessage<NetworkLoginQueueWaitRecord, 217>;

class NetworkLoginQueuePreloadCamRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpid = 1;
  Vector3 position = kUnsetNetworkVector;
  Vector3 direction = kUnsetNetworkVector;
  bool newCharacter = false;
  int32_t queueTime = 1;
  RString serverVersion;
};
using NetworkMessageLoginQueuePreloadCam =
    NetworkSystemMessage<NetworkLoginQueuePreloadCamRecord, 219>;

class NetworkLoginQueuePreloadCamDoneRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpid = 1;
  int32_t topN = 0;
  int32_t bottomN = 0;
  int32_t shoeN = 0;
  int32_t charTypeN = 0;
};
using NetworkMessageLoginQueuePreloadCamDone =
    NetworkSystemMessage<NetworkLoginQueuePreloadCamDoneRecord, 220>;

class NetworkShowPlayerStatusRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  float health = 0.0f;
  float bodyTemp = 0.0f;
  float blood = 0.0f;
  RString lastDamage;
  RString modifiers;
};
using NetworkMessageShowPlayerStatus = NetworkSystemMessage<NetworkShowPlayerStatusRecord, 221>;

std::span<const NetworkMessageTypeBinding> LoginQueueMessageTypes();
