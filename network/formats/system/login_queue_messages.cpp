#include "network/formats/system/login_queue_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// Carries script code that a client runs: only the server sends it, and a copy
// that arrives from a client is never relayed.
NetworkMessageFormat& NetworkSpawnForPlayerRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .String("code", M::None)
      .Empty("value", T::RawData)
      .Integer("verifyToken", M::None, 0)
      .Format();
}

void NetworkSpawnForPlayerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"code", "value", "verifyToken"});
}

void* NetworkSpawnForPlayerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&code, &value, &verifyToken});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkPositionOnServerRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Ref("entity", M::Compact)
      .Matrix("orientation", M::Compact, kIdentityMatrix3)
      .Vector("position", M::Compact, Vector3())
      .Vector("speed", M::Compact, Vector3(0.0f, 0.0f, 1.0f))
      .Vector("bbMin", M::Compact, Vector3())
      .Vector("bbMax", M::Compact, Vector3())
      .Format();
}

void NetworkPositionOnServerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"entity", "orientation", "position", "speed", "bbMin", "bbMax"});
}

void* NetworkPositionOnServerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&entity, &orientation, &position, &speed, &bbMin, &bbMax});
  return kFields.At(this, index);
}

// Types 216 and 218 share this builder; their records bind "dpid" through the
// offset table of type 35. A client may respawn or move on in the queue only
// itself: the server acts for the sending player, named by its session id,
// whatever "dpid" says.
NetworkMessageFormat& NetworkRequestRespawnRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("dpid", M::None, 1).Format();
}

void* NetworkRequestRespawnRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpid});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLoginQueueWaitRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("time", M::None, 1)
      .Bool("newCharacter", false)
      .Format();
}

void NetworkLoginQueueWaitRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"time", "newCharacter"});
}

void* NetworkLoginQueueWaitRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&time, &newCharacter});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLoginQueuePreloadCamRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("dpid", M::None, 1)
      .Vector("position", kUnsetNetworkVector)
      .Vector("direction", kUnsetNetworkVector)
      .Bool("newCharacter", false)
      .Integer("queueTime", M::None, 1)
      .String("serverVersion", M::None)
      .Format();
}

void NetworkLoginQueuePreloadCamRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(
      format, {"dpid", "position", "direction", "newCharacter", "queueTime", "serverVersion"});
}

void* NetworkLoginQueuePreloadCamRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&dpid, &position, &direction, &newCharacter, &queueTime, &serverVersion});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLoginQueuePreloadCamDoneRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("dpid", M::None, 1)
      .Integer("topN", M::None, 0)
      .Integer("bottomN", M::None, 0)
      .Integer("shoeN", M::None, 0)
      .Integer("charTypeN", M::None, 0)
      .Format();
}

void NetworkLoginQueuePreloadCamDoneRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpid", "topN", "bottomN", "shoeN", "charTypeN"});
}

void* NetworkLoginQueuePreloadCamDoneRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpid, &topN, &bottomN, &shoeN, &charTypeN});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkShowPlayerStatusRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Float("health", M::None, 0.0f)
      .Float("bodyTemp", M::None, 0.0f)
      .Float("blood", M::None, 0.0f)
      .String("lastDamage", M::None)
      .String("modifiers", M::None)
      .Format();
}

void NetworkShowPlayerStatusRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"health", "bodyTemp", "blood", "lastDamage", "modifiers"});
}

void* NetworkShowPlayerStatusRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this,
                                         {&health, &bodyTemp, &blood, &lastDamage, &modifiers});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> LoginQueueMessageTypes() {
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageSpawnForPlayer>(),
      BindMessageType<NetworkMessagePositionOnServer>(),
      BindMessageTypeThrough<NetworkMessageRequestRespawn, NetworkAskForSpyCamRecord>(),
      BindMessageType<NetworkMessageLoginQueueWait>(),
      BindMessageTypeThrough<NetworkMessageLoginQueueWaitDone, NetworkAskForSpyCamRecord>(),
      BindMessageType<NetworkMessageLoginQueuePreloadCam>(),
      BindMessageType<NetworkMessageLoginQueuePreloadCamDone>(),
      BindMessageType<NetworkMessageShowPlayerStatus>(),
  };
  return kTypes;
}

LSError NetworkSpawnForPlayerRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    if ((error = body.SerializeString("code", code, V)) != LSOK) return error;
    if ((error = SerializeNetworkBytes(body, "value", value)) != LSOK) return error;
    if ((error = body.SerializeInt("verifyToken", verifyToken, V)) != LSOK) return error;
    return error;
  });
}
