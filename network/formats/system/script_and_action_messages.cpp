/*
 * Builds the wire formats of the command, script, action, recipe and agent-tracking messages and
 * ties their items to record fields. For each record, CreateFormat appends the items with their
 * defaults, ScanOffsets numbers them by name, and Field turns such a number into the address of a
 * member. The name list in ScanOffsets and the address list in Field must therefore keep the same
 * order, since nothing else links them. ScriptAndActionMessageTypes hands the finished bindings to
 * the type lookup, and the public-variable record can also be written to and read from a
 * ParamArchive.
 */
#include "network/formats/system/script_and_action_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// Each command type is accepted only from the senders allowed to give it: 0
// from anyone while nobody holds the role, 2 from the administrator, 3, 9, 17
// and 22 from the administrator or player 2.
NetworkMessageFormat& NetworkCommandRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // The default 0 equals the initialiser of the member, so a fresh record and the format agree on
  // it; "content" starts as an empty block.
  return SystemFormatBuilder(format)
      .Integer("type", M::VarUInt, 0)
      .Empty("content", T::RawData)
      .Format();
}

void NetworkCommandRecord::ScanOffsets(NetworkMessageFormat& format) {
  // Gives "type" position 0 and "content" position 1, the positions at which Field lists the two
  // members.
  BindFieldsInOrder(format, {"type", "content"});
}

void* NetworkCommandRecord::Field(int32_t index) {
  // Built once, on the first call, and then used for every record of this class. That works
  // because the list holds byte distances, not addresses, and all records of one class share a
  // layout. Field(1) gives &content and Field(2) gives null.
  static const RecordFieldPlaces kFields(this, {&type, &content});
  return kFields.At(this, index);
}

// From a remote sender to player 2 it is forwarded only when player 2's public-
// variable handler table holds a handler for "name"; otherwise it is dropped
// and counted.
NetworkMessageFormat& NetworkPublicVariableToRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // "value" is a raw block, so the format itself says nothing about the type of the variable
  // inside it.
  return SystemFormatBuilder(format)
      .String("name", M::None)
      .Empty("value", T::RawData)
      .Integer("player", M::None, 0)
      .Format();
}

void NetworkPublicVariableToRecord::ScanOffsets(NetworkMessageFormat& format) {
  // A new item needs a change in three places: CreateFormat, this list and the list in Field, the
  // last two at the same position.
  BindFieldsInOrder(format, {"name", "value", "player"});
}

void* NetworkPublicVariableToRecord::Field(int32_t index) {
  // Position 2 is "player". Swapping two entries here alone would hand out storage of the wrong
  // type, for example an RString where raw data is expected.
  static const RecordFieldPlaces kFields(this, {&name, &value, &player});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkScriptRPCRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // "rpcType" defaults to -1, as the member does, so 0 stays distinguishable from a value that was
  // not set.
  return SystemFormatBuilder(format)
      .Ref("recipient")
      .Integer("rpcType", M::Compact, -1)
      .Ref("rpcTarget")
      .Empty("rpcParams", T::RawData)
      .Format();
}

void NetworkScriptRPCRecord::ScanOffsets(NetworkMessageFormat& format) {
  // The two references sit at positions 0 and 2 and have the same type, so an exchange of their
  // names would compile and go unnoticed.
  BindFieldsInOrder(format, {"recipient", "rpcType", "rpcTarget", "rpcParams"});
}

void* NetworkScriptRPCRecord::Field(int32_t index) {
  // The order follows ScanOffsets: rpcParams is position 3, the last one that gives an address.
  static const RecordFieldPlaces kFields(this, {&recipient, &rpcType, &rpcTarget, &rpcParams});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkProcessActionRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // As with "rpcType", -1 marks an action type that was not set; the parameters travel as an
  // opaque block.
  return SystemFormatBuilder(format)
      .Integer("actionType", M::Compact, -1)
      .Ref("actionTarget")
      .Empty("actionParams", T::RawData)
      .Ref("unit")
      .Format();
}

void NetworkProcessActionRecord::ScanOffsets(NetworkMessageFormat& format) {
  // "unit" comes after the parameters, at position 3, and not beside the other reference at
  // position 1.
  BindFieldsInOrder(format, {"actionType", "actionTarget", "actionParams", "unit"});
}

void* NetworkProcessActionRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&actionType, &actionTarget, &actionParams, &unit});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkProcessRecipeRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // Only "recipe" is text; the person and both items are references that default to no object.
  return SystemFormatBuilder(format)
      .String("recipe", M::None)
      .Ref("person")
      .Ref("item1")
      .Ref("item2")
      .Format();
}

void NetworkProcessRecipeRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"recipe", "person", "item1", "item2"});
}

void* NetworkProcessRecipeRecord::Field(int32_t index) {
  // The three references are interchangeable to the compiler, so only this order keeps person,
  // item1 and item2 apart at positions 1, 2 and 3.
  static const RecordFieldPlaces kFields(this, {&recipe, &person, &item1, &item2});
  return kFields.At(this, index);
}

// "handler" is script code that clients run: only the server sends it, and a
// copy that arrives from a client is never relayed.
NetworkMessageFormat& NetworkSynchronizeVariableRecord::CreateFormat(int32_t,
                                                                     NetworkMessageFormat& format) {
  // "coef" is the one item here with a compression mode, and its default 0.0f matches the member.
  return SystemFormatBuilder(format)
      .Ref("veh")
      .String("name", M::None)
      .Float("coef", M::UnitVarInt, 0.0f)
      .String("handler", M::None)
      .Format();
}

void NetworkSynchronizeVariableRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"veh", "name", "coef", "handler"});
}

void* NetworkSynchronizeVariableRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&veh, &name, &coef, &handler});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkTrackingAddAgentRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // Int64 writes its default as a 64-bit value, so the member behind "agentId" has to stay an
  // int64_t.
  return SystemFormatBuilder(format)
      .Int64("agentId", M::None, 0)
      .String("agentType", M::None)
      .Format();
}

void NetworkTrackingAddAgentRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"agentId", "agentType"});
}

void* NetworkTrackingAddAgentRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&agentId, &agentType});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkTrackingRemoveAgentRecord::CreateFormat(int32_t,
                                                                     NetworkMessageFormat& format) {
  // The id alone names the agent to remove, so the format has a single item.
  return SystemFormatBuilder(format).Int64("agentId", M::None, 0).Format();
}

void NetworkTrackingRemoveAgentRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"agentId"});
}

void* NetworkTrackingRemoveAgentRecord::Field(int32_t index) {
  // With one entry, position 0 is valid and any other gives null.
  static const RecordFieldPlaces kFields(this, {&agentId});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkTrackingAddAgentPointRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The mode before the default selects the Vector overload that takes a compression; the other
  // overload stores the vector with none. The default is a plain Vector3(), not
  // kUnsetNetworkVector.
  return SystemFormatBuilder(format)
      .Int64("agentId", M::None, 0)
      .Integer("segmentId", M::None, 0)
      .Vector("position", M::Compact, Vector3())
      .Integer("groupSize", M::None, 0)
      .Format();
}

void NetworkTrackingAddAgentPointRecord::ScanOffsets(NetworkMessageFormat& format) {
  // "position" is item 2 and "groupSize" item 3, as in the member order of the record.
  BindFieldsInOrder(format, {"agentId", "segmentId", "position", "groupSize"});
}

void* NetworkTrackingAddAgentPointRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&agentId, &segmentId, &position, &groupSize});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkTrackingRemoveAgentPointRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Repeats the first two items of the add-point format with the same types and defaults, so a
  // point is named by agent and segment in both messages.
  return SystemFormatBuilder(format)
      .Int64("agentId", M::None, 0)
      .Integer("segmentId", M::None, 0)
      .Format();
}

void NetworkTrackingRemoveAgentPointRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"agentId", "segmentId"});
}

void* NetworkTrackingRemoveAgentPointRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&agentId, &segmentId});
  return kFields.At(this, index);
}

// The span refers to a static array, so it and the addresses of its elements stay valid for the
// whole run. The lookup table depends on this, because it keeps pointers to the elements.
std::span<const NetworkMessageTypeBinding> ScriptAndActionMessageTypes() {
  // Each entry carries its own type number, so the order of the lines does not matter, but a
  // message missing here is not found through this list.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageNetworkCommand>(),
      BindMessageType<NetworkMessagePublicVariableTo>(),
      BindMessageType<NetworkMessageScriptRPC>(),
      BindMessageType<NetworkMessageProcessAction>(),
      BindMessageType<NetworkMessageProcessRecipe>(),
      BindMessageType<NetworkMessageSynchronizeVariable>(),
      BindMessageType<NetworkMessageTrackingAddAgent>(),
      BindMessageType<NetworkMessageTrackingRemoveAgent>(),
      BindMessageType<NetworkMessageTrackingAddAgentPoint>(),
      BindMessageType<NetworkMessageTrackingRemoveAgentPoint>(),
  };
  return kTypes;
}

// Hands the fields to the shared body helper as a callback; capturing this lets the callback work
// directly on the members of this record.
LSError NetworkPublicVariableToRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // Every step returns at the first error, so if "name" fails, "value" and "player" are not
    // touched by this call.
    if ((error = body.SerializeString("name", name, V)) != LSOK) return error;
    // Raw data has no archive method of its own in use here, so it goes through a helper, which
    // takes no version argument.
    if ((error = SerializeNetworkBytes(body, "value", value)) != LSOK) return error;
    if ((error = body.SerializeInt("player", player, V)) != LSOK) return error;
    return error;
  });
}
