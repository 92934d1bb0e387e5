/*
 * Describes the bodies of twenty action, movement, deletion and weather messages to the network
 * layer, and gives one of them a way through a ParamArchive. Fourteen records state their fields
 * in three parallel lists: CreateFormat for type, compression and default, ScanOffsets for the
 * names and Field for the addresses in an object. A change to a field has to be made at the same
 * position in the three lists. The sender checks named above some builders are not carried out by
 * these methods, which describe data and decide nothing about who sent it.
 */
#include "network/formats/system/player_action_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;

NetworkMessageFormat& NetworkAskForMoveVectorRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // A reference takes no default, while "pos" falls back to the origin.
  return SystemFormatBuilder(format).Ref("vehicle").Vector("pos", Vector3(0, 0, 0)).Format();
}

void NetworkAskForMoveVectorRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"vehicle", "pos"});
}

void* NetworkAskForMoveVectorRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&vehicle, &pos});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForMoveMatrixRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // The identity serves as the default for "orient", so an orientation left at its default means
  // no rotation. It agrees with the kIdentityMatrix3 initializer of the member, and the two have
  // to stay equal.
  Matrix3 identity;
  identity.SetIdentity();
  return SystemFormatBuilder(format)
      .Ref("vehicle")
      .Vector("pos", Vector3(0, 0, 0))
      .Matrix("orient", identity)
      .Format();
}

void NetworkAskForMoveMatrixRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"vehicle", "pos", "orient"});
}

void* NetworkAskForMoveMatrixRecord::Field(int32_t index) {
  // Indexes 0 and 1 mean the same as in the vector record, but the tables are separate, so a
  // change there does not reach this one.
  static const RecordFieldPlaces kFields(this, {&vehicle, &pos, &orient});
  return kFields.At(this, index);
}

// From a client, 190's "person" is replaced with the sender's own person;
// 172 is refused unless "person" passes the check of the client requests.
NetworkMessageFormat& NetworkPersonRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // Types 30, 172, 189 and 190 share this body of one reference, so a handler can tell them apart
  // by the type number but not by the content.
  return SystemFormatBuilder(format).Ref("person").Format();
}

void NetworkPersonRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person"});
}

void* NetworkPersonRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&person});
  return kFields.At(this, index);
}

// 41 acts on the object only when the sender may (object ownership).
NetworkMessageFormat& NetworkObjectIdRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // The two parts differ in width: creator is an int32_t and goes through Integer, id is an
  // int64_t and needs Int64.
  return SystemFormatBuilder(format)
      .Integer("creator", M::VarUInt, 0)
      .Int64("id", M::VarUInt, 0)
      .Format();
}

void NetworkObjectIdRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"creator", "id"});
}

void* NetworkObjectIdRecord::Field(int32_t index) {
  // A caller that wrote just 4 bytes at index 1 would leave the other half of the 64-bit id
  // unchanged, so it has to go by the declared type.
  static const RecordFieldPlaces kFields(this, {&creator, &id});
  return kFields.At(this, index);
}

// From a client, "person" is replaced with the sender's own person.
NetworkMessageFormat& NetworkBowStateRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // With -1 as default, a state of 0 that was really set can be told from one that was left alone.
  return SystemFormatBuilder(format).Ref("person").Integer("state", M::None, -1).Format();
}

void NetworkBowStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person", "state"});
}

void* NetworkBowStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&person, &state});
  return kFields.At(this, index);
}

// From a client, "person" is replaced with the sender's own person.
NetworkMessageFormat& NetworkAskForDirectActionRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // clientTime is a 32-bit float, so its resolution drops as it grows: above 16777216 neighbouring
  // values are 2 apart.
  return SystemFormatBuilder(format)
      .Ref("person")
      .Integer("type", M::VarUInt, 0)
      .Float("clientTime", M::None, 0.0f)
      .Format();
}

void NetworkAskForDirectActionRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person", "type", "clientTime"});
}

void* NetworkAskForDirectActionRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&person, &type, &clientTime});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForSpyCamRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  // The number is the whole request. Unlike the direct action record, this one has no person to
  // compare with the sender.
  return SystemFormatBuilder(format).Integer("dpid", M::None, 0).Format();
}

void NetworkAskForSpyCamRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"dpid"});
}

void* NetworkAskForSpyCamRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpid});
  return kFields.At(this, index);
}

// On a static map object (creator 1) from a remote player, the sender's
// person must be within reach of the object, else the message is dropped.
NetworkMessageFormat& NetworkAskForAnimationPhaseRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The animation is named by uncompressed text, in contrast to the "action" strings further down,
  // which use M::ActionNames.
  return SystemFormatBuilder(format)
      .Ref("vehicle")
      .String("animation", M::None)
      .Float("phase", M::None, 0.0f)
      .Format();
}

void NetworkAskForAnimationPhaseRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"vehicle", "animation", "phase"});
}

void* NetworkAskForAnimationPhaseRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&vehicle, &animation, &phase});
  return kFields.At(this, index);
}

// Deletes only what the sender may delete (object ownership).
NetworkMessageFormat& NetworkForceDeleteObjectRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // The object is given as a reference here, whereas types 40 and 41 carry creator and id as two
  // numbers. Code that reads one kind of body cannot be used for the other.
  return SystemFormatBuilder(format).Ref("object").Format();
}

void NetworkForceDeleteObjectRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"object"});
}

void* NetworkForceDeleteObjectRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&object});
  return kFields.At(this, index);
}

// "doorIndex" is checked against the vehicle's doors.
NetworkMessageFormat& NetworkAskForVehicleDoorStateRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // A door left at -1 cannot pass the check against the vehicle's doors, where a default of 0
  // would silently mean door 0. "opened" starts as true, so a request to close has to set it.
  return SystemFormatBuilder(format)
      .Ref("vehicle")
      .Integer("doorIndex", M::VarUInt, -1)
      .Bool("opened", true)
      .Format();
}

void NetworkAskForVehicleDoorStateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"vehicle", "doorIndex", "opened"});
}

void* NetworkAskForVehicleDoorStateRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&vehicle, &doorIndex, &opened});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForPilotLightRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // "enable" defaults to true, so switching the light off needs an explicit false.
  return SystemFormatBuilder(format).Ref("vehicle").Bool("enable", true).Format();
}

void NetworkAskForPilotLightRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"vehicle", "enable"});
}

void* NetworkAskForPilotLightRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&vehicle, &enable});
  return kFields.At(this, index);
}

// Refused, never corrected, unless "person" is the sender's own person.
NetworkMessageFormat& NetworkAskForPlayerActionRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  // The action comes first and the person second, the reverse of the bow state and direct action
  // records, so index 0 is a string here and not a reference.
  return SystemFormatBuilder(format).String("action", M::ActionNames).Ref("person").Format();
}

void NetworkAskForPlayerActionRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"action", "person"});
}

void* NetworkAskForPlayerActionRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&action, &person});
  return kFields.At(this, index);
}

// Refused, never corrected, unless "person" is the sender's own person.
NetworkMessageFormat& NetworkAskForPlayerActionSpecificContextRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Starts with the two fields of the plain action request at the same indexes and adds two more.
  // Three compression modes meet in this area, and sender and receiver have to agree on them:
  // M::ActionNames for the name and M::Compact for contextFunction, where most integers in this
  // file use M::VarUInt.
  return SystemFormatBuilder(format)
      .String("action", M::ActionNames)
      .Ref("person")
      .Integer("contextFunction", M::Compact, 0)
      .Bool("startedOnClient", false)
      .Format();
}

void NetworkAskForPlayerActionSpecificContextRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"action", "person", "contextFunction", "startedOnClient"});
}

void* NetworkAskForPlayerActionSpecificContextRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this,
                                         {&action, &person, &contextFunction, &startedOnClient});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkApplyWeatherRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  // "wind" and "windSpeed" are separate values despite their names: the first is one float at
  // index 4, the second a vector at index 5.
  return SystemFormatBuilder(format)
      .Float("overcast", M::None, 0.0f)
      .Float("fog", M::None, 0.0f)
      .Float("rain", M::None, 0.0f)
      .Float("rainDelta", M::None, 0.0f)
      .Float("wind", M::None, 0.0f)
      .Vector("windSpeed", Vector3(0, 0, 0))
      .Float("nextChangeDelta", M::None, 0.0f)
      .Format();
}

void NetworkApplyWeatherRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(
      format, {"overcast", "fog", "rain", "rainDelta", "wind", "windSpeed", "nextChangeDelta"});
}

void* NetworkApplyWeatherRecord::Field(int32_t index) {
  // A loop that took the seven addresses for floats would go wrong at index 5, which points to a
  // Vector3.
  static const RecordFieldPlaces kFields(
      this, {&overcast, &fog, &rain, &rainDelta, &wind, &windSpeed, &nextChangeDelta});
  return kFields.At(this, index);
}

// Lists twenty message types for fourteen records: the person and object id records stand for four
// types each and the other twelve for one, so 4 + 4 + 12 = 20. A shared record needs an entry per
// alias, because a binding is made for a message type. The order is ascending by type number, from
// 26 to 211.
std::span<const NetworkMessageTypeBinding> PlayerActionMessageTypes() {
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageAskForMoveVector>(),
      BindMessageType<NetworkMessageAskForMoveMatrix>(),
      BindMessageType<NetworkMessageRemoveProjectileDecals>(),
      BindMessageType<NetworkMessageDeleteRemotedShot>(),
      BindMessageType<NetworkMessageBowState>(),
      BindMessageType<NetworkMessageAskForDirectAction>(),
      BindMessageType<NetworkMessageAskForSpyCam>(),
      BindMessageType<NetworkMessageDeleteObject>(),
      BindMessageType<NetworkMessageDeletedObject>(),
      BindMessageType<NetworkMessageAskForAnimationPhase>(),
      BindMessageType<NetworkMessageForceDeleteObject>(),
      BindMessageType<NetworkMessageAskForVehicleDoorState>(),
      BindMessageType<NetworkMessageAskForPilotLight>(),
      BindMessageType<NetworkMessageAskForForceUnarmed>(),
      BindMessageType<NetworkMessageStartPreciseGetOutAction>(),
      BindMessageType<NetworkMessageSuicide>(),
      BindMessageType<NetworkMessageAskForPlayerAction>(),
      BindMessageType<NetworkMessageAskForPlayerActionSpecificContext>(),
      BindMessageType<NetworkMessageDiagObjectInfoAsk>(),
      BindMessageType<NetworkMessageApplyWeather>(),
  };
  // The span refers to the static array, so nothing is copied and the view stays valid after the
  // return.
  return kTypes;
}

// Passes the record, the archive and a lambda for the members to the shared body helper. The
// lambda works on the archive it receives as `body`, and a new member has to go there too and not
// to the outer `archive`.
LSError NetworkAskForAnimationPhaseRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // Assigning inside the condition keeps the error code for the return. If "animation" fails,
    // vehicle has already been handled, phase is left alone and the caller gets the code of the
    // failed step. The quoted names are keys in the archive, so renaming one changes the stored
    // form.
    if ((error = SerializeNetworkRefMember(body, "vehicle", vehicle)) != LSOK) return error;
    if ((error = body.SerializeString("animation", animation, V)) != LSOK) return error;
    if ((error = body.SerializeFloat("phase", phase, V)) != LSOK) return error;
    // Reached when the three steps gave LSOK, so the result is LSOK. Further members belong above
    // this line, with the same early return.
    return error;
  });
}
