/*
 * Defines the wire formats and index access for messages about client state, hive updates, voice
 * connections, disconnecting and local player details. Most records follow one path: CreateFormat
 * declares named fields, ScanOffsets gives them indices and Field returns the member at an index.
 * The camera position update differs: its format depends on the update class, it puts the object's
 * id fields first, and it can be reduced to its changes against a reference. The order of its two
 * own fields is shared by the format, the offsets, Field and the change mask, so it has to be
 * altered in all four. ConnectionMessageTypes lists the bindings.
 */
#include "network/formats/system/connection_messages.h"

#include "network/formats/network_message_catalogue.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

NetworkMessageFormat& NetworkClientStateRecord::CreateFormat(int32_t,
                                                             NetworkMessageFormat& format) {
  // Unsigned variable-length coding suits this field only as long as the state is not negative.
  return SystemFormatBuilder(format).Integer("clientState", M::VarUInt, 0).Format();
}

void NetworkClientStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"clientState"});
}

void* NetworkClientStateRecord::Field(int32_t index) {
  // Filled on the first call and shared by later ones, which pass their own this to At. The list
  // therefore describes places within a record, not one record's addresses.
  static const RecordFieldPlaces kFields(this, {&clientState});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForHiveUpdateRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("type", M::None, 0).Format();
}

void NetworkAskForHiveUpdateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"type"});
}

void* NetworkAskForHiveUpdateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&type});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForHiveUpdateResponseRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Raw data with no companion field: the message itself does not say what kind of update it
  // answers.
  return SystemFormatBuilder(format).Empty("binData", T::RawData).Format();
}

void NetworkAskForHiveUpdateResponseRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"binData"});
}

void* NetworkAskForHiveUpdateResponseRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&binData});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkCleanupPlayerRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("dpnid", M::None, 0)
      .Integer("creator", M::VarUInt, 0)
      .Integer("id", M::VarUInt, 0)
      .Format();
}

void NetworkCleanupPlayerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "creator", "id"});
}

void* NetworkCleanupPlayerRecord::Field(int32_t index) {
  // The order has to repeat ScanOffsets. Here the members can be swapped without a compile error,
  // and the player number would then be read as another field.
  static const RecordFieldPlaces kFields(this, {&dpnid, &creator, &id});
  return kFields.At(this, index);
}

// Nothing the client reports here is forwarded as it stands: other players
// are pointed at the sender's observed public address and port, and its
// private address and voice port are named only to players behind the same
// observed address (IntroduceVoice). Forwarding the reported public address
// would let a client aim every other player's voice traffic at any host.
NetworkMessageFormat& NetworkAskConnectVoiceRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // The four fields stay in the layout although the server does not forward them as they stand.
  // The reported public address in particular is only the client's claim.
  return SystemFormatBuilder(format)
      .Integer("publicAddr", M::None, 0)
      .Integer("privateAddr", M::None, 0)
      .Integer("voicePort", M::VarUInt, 0)
      .Integer("verNo", M::VarUInt, 0)
      .Format();
}

void NetworkAskConnectVoiceRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"publicAddr", "privateAddr", "voicePort", "verNo"});
}

void* NetworkAskConnectVoiceRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&publicAddr, &privateAddr, &voicePort, &verNo});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkConnectVoiceDirectRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // direct defaults to true, so a format built here treats a direct connection as the ordinary
  // case.
  return SystemFormatBuilder(format)
      .Integer("dpnid", M::None, 0)
      .Integer("addr", M::None, 0)
      .Integer("port", M::VarUInt, 0)
      .Bool("direct", true)
      .Format();
}

void NetworkConnectVoiceDirectRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "addr", "port", "direct"});
}

void* NetworkConnectVoiceDirectRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &addr, &port, &direct});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkConnectVoiceNatNegRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // Has no address or port, unlike the direct message: dpnid is joined by a cookie and a client
  // index instead.
  return SystemFormatBuilder(format)
      .Integer("dpnid", M::None, 0)
      .Integer("cookie", M::None, 0)
      .Integer("clientIndex", M::VarUInt, 0)
      .Format();
}

void NetworkConnectVoiceNatNegRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpnid", "cookie", "clientIndex"});
}

void* NetworkConnectVoiceNatNegRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &cookie, &clientIndex});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkDisconnectRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).String("message", M::None).Format();
}

void NetworkDisconnectRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"message"});
}

void* NetworkDisconnectRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&message});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForArbitrationRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // A 64-bit field, so the member that Field returns for index 0 has to be 64 bits wide as well.
  return SystemFormatBuilder(format).Int64("sessionNonce", M::None, 0).Format();
}

void NetworkAskForArbitrationRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"sessionNonce"});
}

void* NetworkAskForArbitrationRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&sessionNonce});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLocPlayerInfoRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // xuid is 64 bits and xuidFlags is an ordinary integer; Field returns both as untyped pointers,
  // so the member types have to follow these declarations.
  return SystemFormatBuilder(format)
      .Int64("xuid", M::None, 0)
      .Integer("xuidFlags", M::None, 0)
      .Bool("signedToLive", false)
      .Format();
}

void NetworkLocPlayerInfoRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"xuid", "xuidFlags", "signedToLive"});
}

void* NetworkLocPlayerInfoRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&xuid, &xuidFlags, &signedToLive});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkLocPlayerInfoListRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // The element type comes from kType, so it follows the number given to the player info message.
  // T::MessageArray makes this a list, where a single nested message would use T::Message.
  return SystemFormatBuilder(format)
      .Nested("localPlayerInfoList", T::MessageArray, NetworkMessageLocPlayerInfo::kType)
      .Format();
}

void NetworkLocPlayerInfoListRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"localPlayerInfoList"});
}

void* NetworkLocPlayerInfoListRecord::Field(int32_t index) {
  // Index 0 is the whole list. Members of one entry are reached through that entry's own Field.
  static const RecordFieldPlaces kFields(this, {&localPlayerInfoList});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkMessageUpdateClientInfoDpid::CreateFormat(
    int32_t updateClass, NetworkMessageFormat& format) {
  constexpr int32_t kPositionUpdate = 2;
  // Class 0 gets the format back as it came in, without even the object id fields.
  if (updateClass == 0) return format;
  // The id fields have to go in before the two below, because ScanOffsets gives them indices 0 and
  // 1.
  CreateFormatObjectId(format);
  // Classes other than 0 and 2 end with the id fields only; cameraPosition and dpnid exist just
  // for class 2.
  if (updateClass != kPositionUpdate) return format;
  return SystemFormatBuilder(format)
      .Vector("cameraPosition", kUnsetNetworkVector, 3, 1.0f)
      .Integer("dpnid", M::None, 0, 2, 0.0f)
      .Format();
}

void NetworkMessageUpdateClientInfoDpid::ScanOffsets(NetworkMessageFormat& format) {
  // Objects are identified by two fields, so the record's own start at 2. These numbers are
  // positions in the list in Field.
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("cameraPosition", 2);
  format.SetItemOffset("dpnid", 3);
}

void* NetworkMessageUpdateClientInfoDpid::Field(int32_t index) {
  // objectCreator and objectId have to stay at 0 and 1. Placing a new member before them would
  // make the fixed numbers in ScanOffsets point at the wrong places.
  static const RecordFieldPlaces kFields(this,
                                         {&objectCreator, &objectId, &cameraPosition, &dpnid});
  return kFields.At(this, index);
}

// Adds one bit for cameraPosition and one for dpnid, in that order, and clears whichever is
// unchanged. It alters this message, not the reference, so a second call would compare the cleared
// values: with a reference dpnid of 5, an equal dpnid becomes 0 on the first call and would count
// as changed on the next.
void NetworkMessageUpdateClientInfoDpid::DiffAgainst(
    const NetworkMessageUpdateClientInfoDpid& reference, NetworkDiffMask& mask) {
  const auto append = [&mask](bool changed) {
    // The new bit goes at the old size, so bits already in the mask are kept. A mask of size 2
    // gets bits 2 and 3 from the two calls below, and an empty one gets 0 and 1.
    const int bit = mask.Size();
    mask.Resize(bit + 1);
    mask.Set(bit, changed);
  };
  const Vector3& was = reference.cameraPosition;
  // A difference in any one coordinate is enough, with no tolerance: 10.0 to 10.5 in x alone
  // counts as a move. A NaN coordinate is neither less nor greater, so it does not count by
  // itself.
  const bool moved = cameraPosition.x < was.x || cameraPosition.x > was.x ||
                     cameraPosition.y < was.y || cameraPosition.y > was.y ||
                     cameraPosition.z < was.z || cameraPosition.z > was.z;
  append(moved);
  // A cleared position means "as in the reference" only together with its false bit; without the
  // mask it can't be told from a real value.
  if (!moved) cameraPosition = Vector3();
  const bool renumbered = dpnid != reference.dpnid;
  append(renumbered);
  // With a reference of 5, a value of 5 gives a false bit and becomes 0, while 7 gives a true bit
  // and stays 7. A real change to 0 is told apart by its true bit.
  if (!renumbered) dpnid = 0;
}

// The text is the client's own: it goes into a log only with its control
// characters replaced.
NetworkMessageFormat& NetworkClientDiagToServerRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).String("response", M::None).Format();
}

void NetworkClientDiagToServerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"response"});
}

void* NetworkClientDiagToServerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&response});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> ConnectionMessageTypes() {
  // A new record has to be added here as well as defined above, or the table will not offer its
  // binding.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageClientState>(),
      BindMessageType<NetworkMessageAskForHiveUpdate>(),
      BindMessageType<NetworkMessageAskForHiveUpdateResponse>(),
      BindMessageType<NetworkMessageCleanupPlayer>(),
      BindMessageType<NetworkMessageAskConnectVoice>(),
      BindMessageType<NetworkMessageConnectVoiceDirect>(),
      BindMessageType<NetworkMessageConnectVoiceNatNeg>(),
      BindMessageType<NetworkMessageDisconnect>(),
      BindMessageType<NetworkMessageAskForArbitration>(),
      BindMessageType<NetworkMessageLocPlayerInfo>(),
      BindMessageType<NetworkMessageLocPlayerInfoList>(),
      BindMessageType<NetworkMessageUpdateClientInfoDpid>(),
      BindMessageType<NetworkMessageClientDiagToServer>(),
  };
  // Returned as a view without a copy, which is valid because the table is static.
  return kTypes;
}
