#include "network/formats/system/login_and_server_state_messages.h"

#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

namespace {

// The update class with which the shared Login builder makes the
// PlayerUpdate list.
constexpr int32_t kPlayerUpdateClass = 2;

}  // namespace

NetworkMessageFormat& NetworkPlayerRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 0)
      .String("name", M::None)
      .String("shardId", M::None)
      .Bool("server", false)
      .Bool("vonDisabled", false)
      .Integer("vonCodecQuality", M::None, 3)
      .Int64("steamServerId", M::None, 0)
      .Bool("steamSecure", false)
      .Integer("sigVerRequired", M::VarUInt, 0)
      .Integer("createTime", M::None, 0)
      .Format();
}

void NetworkPlayerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format,
                    {"player", "name", "shardId", "server", "vonDisabled", "vonCodecQuality",
                     "steamServerId", "steamSecure", "sigVerRequired", "createTime"});
}

void* NetworkPlayerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this, {&player, &name, &shardId, &server, &vonDisabled, &vonCodecQuality, &steamServerId,
             &steamSecure, &sigVerRequired, &createTime});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkServerStateRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("serverState", M::VarUInt, 0).Format();
}

void NetworkServerStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"serverState"});
}

void* NetworkServerStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&serverState});
  return kFields.At(this, index);
}

// A client may only report its own state: the server acts for the sending
// player, named by its session id, whatever "dpnid" says.
NetworkMessageFormat& NetworkPlayerClientStateRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("dpnid", M::None, 0)
      .Integer("clientState", M::VarUInt, 0)
      .Format();
}

void NetworkPlayerClientStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "clientState"});
}

void* NetworkPlayerClientStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &clientState});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkSendServerStateRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("priority", M::None, 0)
      .Float("timeout", M::None, 0.0f)
      .String("message", M::Compact)
      .Format();
}

void NetworkSendServerStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"priority", "timeout", "message"});
}

void* NetworkSendServerStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&priority, &timeout, &message});
  return kFields.At(this, index);
}

// Every identity field of a Login is a claim: the server names the player by
// its session's player id and address, never by "dpnid", "playerid" or
// "inaddr", and takes "steamID" as the platform identity only once the platform
// has verified "steamSessionTicket". The ticket is never written to a log, and
// a Login that fails to decode is reported without a hex dump.
NetworkMessageFormat& NetworkLoginRecord::CreateFormat(int32_t updateClass,
                                                       NetworkMessageFormat& format) {
  if (updateClass == kPlayerUpdateClass) {
    // Error kind 1 marks the identity's key, kind 3 a value whose change
    // the server weighs by the coefficient.
    return SystemFormatBuilder(format)
        .Integer("dpnid", M::None, 0, 1, 0.0f)
        .Integer("minPing", M::VarUInt, 10, 3, 0.1f)
        .Integer("avgPing", M::VarUInt, 100, 3, 10.0f)
        .Integer("maxPing", M::VarUInt, 1000, 3, 0.1f)
        .Integer("minBandwidth", M::VarUInt, 2, 3, 0.1f)
        .Integer("avgBandwidth", M::VarUInt, 14, 3, 0.1f)
        .Integer("maxBandwidth", M::VarUInt, 28, 3, 0.1f)
        .Integer("desync", M::VarUInt, 0, 3, 10.0f)
        .Integer("rights", M::VarUInt, 0, 3, 10.0f)
        .Format();
  }
  return SystemFormatBuilder(format)
      .Integer("dpnid", M::None, 0)
      .Integer("playerid", M::None, 0)
      .Integer("inaddr", M::None, 0)
      .Int64("steamID", M::None, 0)
      .Empty("steamSessionTicket", T::RawData)
      .String("id", M::None)
      .String("name", M::None)
      .String("face", M::None)
      .String("glasses", M::None)
      .String("speaker", M::None)
      .Float("pitch", M::None, 1.0f)
      .String("squad", M::None)
      .String("fullname", M::None)
      .String("email", M::None)
      .String("icq", M::None)
      .String("remark", M::None)
      .Integer("filesCount", M::VarUInt, 0)
      .Integer("clientState", M::None, 0)
      .Integer("version", M::None, 0)
      .Integer("build", M::None, -1)
      .Format();
}

void NetworkLoginRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid",  "playerid",   "inaddr",      "steamID", "steamSessionTicket",
                             "id",     "name",       "face",        "glasses", "speaker",
                             "pitch",  "squad",      "fullname",    "email",   "icq",
                             "remark", "filesCount", "clientState", "version", "build"});
}

void* NetworkLoginRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(
      this,
      {&dpnid,      &playerid,    &inaddr,  &steamID, &steamSessionTicket, &id,    &name, &face,
       &glasses,    &speaker,     &pitch,   &squad,   &fullname,           &email, &icq,  &remark,
       &filesCount, &clientState, &version, &build});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLogoutRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("dpnid", M::None, 0).Format();
}

void NetworkLogoutRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid"});
}

void* NetworkLogoutRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkSelectPlayerRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 1)
      .Integer("creator", M::VarUInt, 0)
      .Int64("id", M::VarUInt, 0)
      .Vector("position", kUnsetNetworkVector)
      .Bool("respawn", false)
      .Format();
}

void NetworkSelectPlayerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "creator", "id", "position", "respawn"});
}

void* NetworkSelectPlayerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &creator, &id, &position, &respawn});
  return kFields.At(this, index);
}

void NetworkMessagePlayerUpdate::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "minPing", "avgPing", "maxPing", "minBandwidth",
                             "avgBandwidth", "maxBandwidth", "desync", "rights"});
}

void* NetworkMessagePlayerUpdate::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &minPing, &avgPing, &maxPing, &minBandwidth,
                                                &avgBandwidth, &maxBandwidth, &desync, &rights});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkServerTimeoutRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("timeout", M::Compact, 0).Format();
}

void NetworkServerTimeoutRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"timeout"});
}

void* NetworkServerTimeoutRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&timeout});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkNatNegResultRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("dpnid", M::None, 0).Bool("result", false).Format();
}

void NetworkNatNegResultRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "result"});
}

void* NetworkNatNegResultRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &result});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkServerTimeRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("time", M::None, 0)
      .Integer("endTime", M::None, 0)
      .Empty("timeContent", T::RawData)
      .Time("timeOnServer", 0)
      .Bool("initial", false)
      .Format();
}

void NetworkServerTimeRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"time", "endTime", "timeContent", "timeOnServer", "initial"});
}

void* NetworkServerTimeRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this,
                                         {&time, &endTime, &timeContent, &timeOnServer, &initial});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkServerAdminRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Bool("admin", false)
      .Integer("gameMaster", M::None, 0)
      .Format();
}

void NetworkServerAdminRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"admin", "gameMaster"});
}

void* NetworkServerAdminRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&admin, &gameMaster});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkServerInfoRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).String("hostname", M::None).Format();
}

void NetworkServerInfoRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"hostname"});
}

void* NetworkServerInfoRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&hostname});
  return kFields.At(this, index);
}

// Types 233 and 234 share this builder and the offset table below. A key of any
// length other than 32 bytes is refused ("Wrong PublicKeyLength"); a second
// PublicKey from a player whose exchange is done is dropped, and at most 2 keys
// wait per queue. Keys are never written to a log.
NetworkMessageFormat& NetworkPublicKeyRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Empty("key", T::RawData).Format();
}

void NetworkPublicKeyRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"key"});
}

void* NetworkPublicKeyRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&key});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> LoginAndServerStateMessageTypes() {
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessagePlayer>(),
      BindMessageType<NetworkMessageServerState>(),
      BindMessageType<NetworkMessagePlayerClientState>(),
      BindMessageType<NetworkMessageSendServerState>(),
      BindMessageType<NetworkMessageLogin>(),
      BindMessageType<NetworkMessageLogout>(),
      BindMessageType<NetworkMessageSelectPlayer>(),
      {NetworkMessagePlayerUpdate::kType,
       []() -> NetworkMessage* { return new NetworkMessagePlayerUpdate; },
       &NetworkLoginRecord::CreateFormat, &NetworkMessagePlayerUpdate::ScanOffsets},
      BindMessageType<NetworkMessageServerTimeout>(),
      BindMessageType<NetworkMessageNatNegResult>(),
      BindMessageType<NetworkMessageServerTime>(),
      BindMessageType<NetworkMessageServerAdmin>(),
      BindMessageType<NetworkMessageServerInfo>(),
      BindMessageType<NetworkMessagePublicKey>(),
      BindMessageType<NetworkMessagePublicKeyAck>(),
  };
  return kTypes;
}
