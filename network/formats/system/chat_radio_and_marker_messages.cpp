/*
 * Gives the chat, voice, map marker and radio channel records their wire formats, access to
 * members by index and, for some, an archive form. CreateFormat declares the fields by name,
 * ScanOffsets ties the names to indices, and Field maps an index to a member of the given object;
 * if the last two disagree in order, a value ends up in the wrong member. The update class is
 * ignored, so a record has one layout. ChatRadioAndMarkerMessageTypes gathers the bindings into
 * one table. Serialize works apart from this, by member name: the channel records stop at the
 * first failure, the marker and effects records carry on past it.
 */
#include "network/formats/system/chat_radio_and_marker_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/shared_records.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

NetworkMessageFormat& NetworkTransmitterChatRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // The defaults repeat the member initialisers of the class, -1 for distanceSqr included. Change
  // both together, or a fresh record no longer holds what the format calls the default.
  return SystemFormatBuilder(format)
      .Float("frequency", M::None, 0.0f)
      .Float("distanceSqr", M::None, -1.0f)
      .String("name", M::None)
      .String("text", M::None)
      .Format();
}

void NetworkTransmitterChatRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"frequency", "distanceSqr", "name", "text"});
}

void* NetworkTransmitterChatRecord::Field(int32_t index) {
  // Only the first call builds this, with whichever object makes it; later calls reuse it with
  // their own this. That works because a member lies at the same distance from the start of every
  // object of the class.
  static const RecordFieldPlaces kFields(this, {&frequency, &distanceSqr, &name, &text});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkRadioChatRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // Empty takes just a name and a type, so units and sentence get no compression or default value
  // here.
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Ref("sender")
      .Empty("units", T::RefArray)
      .String("text", M::None)
      .Empty("sentence", T::Sentence)
      .String("wordsClass", M::None)
      .Format();
}

void NetworkRadioChatRecord::ScanOffsets(NetworkMessageFormat& format) {
  // An index is the position in this list: channel is 0 and wordsClass is 5. A field inserted in
  // the middle shifts those after it, so the list in Field has to be changed in the same way.
  BindFieldsInOrder(format, {"channel", "sender", "units", "text", "sentence", "wordsClass"});
}

void* NetworkRadioChatRecord::Field(int32_t index) {
  // Field hands out a void pointer, so the compiler can't check that the member fits the type
  // named in CreateFormat. T::Sentence and the NetworkSentence member have to be kept in step by
  // hand.
  static const RecordFieldPlaces kFields(
      this, {&channel, &sender, &units, &text, &sentence, &wordsClass});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkRadioChatWaveRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // senderName travels next to the sender reference, so the message carries a name even apart from
  // the object referred to. wave is declared as a string, not as raw data.
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Ref("sender")
      .Empty("units", T::RefArray)
      .String("senderName", M::None)
      .String("wave", M::None)
      .Format();
}

void NetworkRadioChatWaveRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "sender", "units", "senderName", "wave"});
}

void* NetworkRadioChatWaveRecord::Field(int32_t index) {
  // Indices mean something only within one record: 3 is senderName here, but text in
  // NetworkRadioChatRecord.
  static const RecordFieldPlaces kFields(this, {&channel, &sender, &units, &senderName, &wave});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkSetSpeakerRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // Declared with Int64, the last field matches its int64_t member, while player and creator are
  // Integer and int32_t. Since Field returns an untyped pointer, a wrong pairing would compile and
  // then handle the wrong number of bytes.
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 0)
      .Bool("on", false)
      .Integer("creator", M::VarUInt, 0)
      .Int64("id", M::VarUInt, 0)
      .Format();
}

void NetworkSetSpeakerRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "on", "creator", "id"});
}

void* NetworkSetSpeakerRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &on, &creator, &id});
  return kFields.At(this, index);
}

// "marker" is a nested type 96 Marker, whose class the map markers provide. The
// server takes the sending unit from the sender's session, whatever "sender"
// says.
NetworkMessageFormat& NetworkMarkerCreateRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  // The number 96 has to be the one NetworkMessageMarker is declared with, since it selects the
  // format of the nested message.
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Ref("sender")
      .Empty("units", T::RefArray)
      .Nested("marker", T::Message, 96)
      .Format();
}

void NetworkMarkerCreateRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "sender", "units", "marker"});
}

void* NetworkMarkerCreateRecord::Field(int32_t index) {
  // Index 3 gives the address of the NetworkMessageRef, not of the marker record it refers to. The
  // marker's own members are reached through that record's Field.
  static const RecordFieldPlaces kFields(this, {&channel, &sender, &units, &marker});
  return kFields.At(this, index);
}

// Accepted only from the marker's creator, player 2 or the administrator.
NetworkMessageFormat& NetworkMarkerDeleteRecord::CreateFormat(int32_t,
                                                              NetworkMessageFormat& format) {
  // The message carries a name and nothing about who created the marker, so the rule above can't
  // be checked from its content alone.
  return SystemFormatBuilder(format).String("name", M::None).Format();
}

void NetworkMarkerDeleteRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"name"});
}

void* NetworkMarkerDeleteRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&name});
  return kFields.At(this, index);
}

// A player may only switch its own voice: the server acts for the sending
// player, named by its session id, whatever "dpnid" says.
NetworkMessageFormat& NetworkVoiceOnRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Integer("dpnid", M::None, 0).Bool("voiceOn", false).Format();
}

void NetworkVoiceOnRecord::ScanOffsets(NetworkMessageFormat& format) {
  // dpnid keeps its place at index 0 although the server does not act on it; dropping it would
  // move voiceOn and change the layout.
  BindFieldsInOrder(format, {"dpnid", "voiceOn"});
}

void* NetworkVoiceOnRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&dpnid, &voiceOn});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkRemoteMuteListRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  // This record has no ScanOffsets: its binding borrows the offset table of NetworkTextListRecord.
  // Only the table is shared; the element type, T::IntArray, is declared here.
  return SystemFormatBuilder(format).Empty("list", T::IntArray).Format();
}

void* NetworkRemoteMuteListRecord::Field(int32_t index) {
  // The list has to stay at the index the borrowed table uses. A second field would need that
  // table to cover it too, or a ScanOffsets of this record's own.
  static const RecordFieldPlaces kFields(this, {&list});
  return kFields.At(this, index);
}

// Types 143 to 145 change a channel for everyone: accepted only from player 2.
NetworkMessageFormat& NetworkRadioChannelLabelRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .String("label", M::None)
      .Format();
}

void NetworkRadioChannelLabelRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "label"});
}

void* NetworkRadioChannelLabelRecord::Field(int32_t index) {
  // Types 143 to 145 have only channel at 0 in common. Index 1 is label here, callSign in type 144
  // and units in type 145.
  static const RecordFieldPlaces kFields(this, {&channel, &label});
  return kFields.At(this, index);
}

// Accepted only from player 2, like types 143 and 145.
NetworkMessageFormat& NetworkRadioChannelCallSignRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .String("callSign", M::None)
      .Format();
}

void NetworkRadioChannelCallSignRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "callSign"});
}

void* NetworkRadioChannelCallSignRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&channel, &callSign});
  return kFields.At(this, index);
}

// Accepted only from player 2, like types 143 and 144.
NetworkMessageFormat& NetworkRadioChannelUnitsRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // The members travel as an array of references and not as names, in the same form as "units" in
  // the chat records.
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Empty("units", T::RefArray)
      .Format();
}

void NetworkRadioChannelUnitsRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "units"});
}

void* NetworkRadioChannelUnitsRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&channel, &units});
  return kFields.At(this, index);
}

// Accepted only from player 2: the second element of "value" drives the updater
// of other clients.
NetworkMessageFormat& NetworkSendAUMsgRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // T::RawData tells the format nothing about the elements inside, so a rule about the second
  // element has to be applied by code that reads the value.
  return SystemFormatBuilder(format).Empty("value", T::RawData).Format();
}

void NetworkSendAUMsgRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"value"});
}

void* NetworkSendAUMsgRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&value});
  return kFields.At(this, index);
}

// A player may only change its own list: the server acts for the sending
// player, named by its session id, whatever "player" says.
NetworkMessageFormat& NetworkSubscribeRadiosRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // player defaults to 1, not to 0 as in NetworkSetSpeakerRecord, and the class initialiser says
  // the same.
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 1)
      .Empty("frequences", T::FloatArray)
      .Format();
}

void NetworkSubscribeRadiosRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "frequences"});
}

void* NetworkSubscribeRadiosRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &frequences});
  return kFields.At(this, index);
}

// A player may only change its own list: the server acts for the sending
// player, named by its session id, whatever "player" says.
NetworkMessageFormat& NetworkSubscribePASReceiversRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The ids travel in a float array, the same type as "frequences" in type 177, so code that holds
  // them as integers has to convert.
  return SystemFormatBuilder(format)
      .Integer("player", M::None, 1)
      .Empty("broadcasterIDs", T::FloatArray)
      .Format();
}

void NetworkSubscribePASReceiversRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"player", "broadcasterIDs"});
}

void* NetworkSubscribePASReceiversRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&player, &broadcasterIDs});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkStatusChatRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // Here color is a string, unlike the integer "color" of the message that creates a radio
  // channel.
  return SystemFormatBuilder(format).String("text", M::None).String("color", M::None).Format();
}

void NetworkStatusChatRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"text", "color"});
}

void* NetworkStatusChatRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&text, &color});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> ChatRadioAndMarkerMessageTypes() {
  // The entries go up by type number, from 16 to 191, which puts the marker (96) and the effects
  // (97) between voice on (94) and the remote mute list (101). The remote mute list is bound with
  // BindMessageTypeThrough because it has no ScanOffsets to bind with. The array is static so that
  // the returned span stays valid after the call.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageTransmitterChat>(),
      BindMessageType<NetworkMessageRadioChat>(),
      BindMessageType<NetworkMessageRadioChatWave>(),
      BindMessageType<NetworkMessageSetSpeaker>(),
      BindMessageType<NetworkMessageMarkerCreate>(),
      BindMessageType<NetworkMessageMarkerDelete>(),
      BindMessageType<NetworkMessageVoiceOn>(),
      BindMessageType<NetworkMessageMarker>(),
      BindMessageType<NetworkMessageEffects>(),
      BindMessageTypeThrough<NetworkMessageRemoteMuteList, NetworkTextListRecord>(),
      BindMessageType<NetworkMessageRadioChannelLabel>(),
      BindMessageType<NetworkMessageRadioChannelCallSign>(),
      BindMessageType<NetworkMessageRadioChannelUnits>(),
      BindMessageType<NetworkMessageSendAUMsg>(),
      BindMessageType<NetworkMessageSubscribeRadios>(),
      BindMessageType<NetworkMessageSubscribePASReceivers>(),
      BindMessageType<NetworkMessageStatusChat>(),
  };
  return kTypes;
}

LSError NetworkRadioChannelLabelRecord::Serialize(ParamArchive& archive) {
  // The members go through body, the archive handed to the lambda, and not through the outer
  // archive. The lambda's error becomes the input to the helper's own result.
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // Stops at the first failure: if "channel" fails, label is not touched and the error goes back
    // to the helper.
    if ((error = body.SerializeInt("channel", channel, V)) != LSOK) return error;
    if ((error = body.SerializeString("label", label, V)) != LSOK) return error;
    return error;
  });
}

LSError NetworkRadioChannelCallSignRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // The quoted names are keys in the archive. Renaming one leaves the wire format alone but no
    // longer matches archives written under the old name.
    if ((error = body.SerializeInt("channel", channel, V)) != LSOK) return error;
    if ((error = body.SerializeString("callSign", callSign, V)) != LSOK) return error;
    return error;
  });
}

LSError NetworkRadioChannelUnitsRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    if ((error = body.SerializeInt("channel", channel, V)) != LSOK) return error;
    // An array of references has no direct call on the archive here, so it goes through a helper
    // that returns the same error type and fits the same early exit.
    if ((error = SerializeNetworkRefArray(body, "units", units)) != LSOK) return error;
    return error;
  });
}

NetworkMessageFormat& NetworkMarkerRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // "Default", "Solid" and the defaults of 1 equal the initialisers in the class, so both places
  // have to change together. markerType and type are separate fields, a number and a string.
  return SystemFormatBuilder(format)
      .Vector("position", M::None, Vector3(0.0f, 0.0f, 0.0f))
      .String("name", M::None)
      .String("text", M::None)
      .Integer("markerType", M::VarUInt, 0)
      .String("type", M::None)
      .String("colorName", M::None, "Default")
      .Float("alpha", M::UnitByte, 1.0f)
      .String("fillName", M::None, "Solid")
      .Float("a", M::None, 1.0f)
      .Float("b", M::None, 1.0f)
      .Float("angle", M::None, 0.0f)
      .Bool("drawBorder", false)
      .Format();
}

void NetworkMarkerRecord::ScanOffsets(NetworkMessageFormat& format) {
  // Twelve names give indices 0 to 11: type is 4, colorName is 5 and drawBorder is 11.
  BindFieldsInOrder(format, {"position", "name", "text", "markerType", "type", "colorName", "alpha",
                             "fillName", "a", "b", "angle", "drawBorder"});
}

void* NetworkMarkerRecord::Field(int32_t index) {
  // Several neighbours share a C++ type, so swapping two of them, such as name and text, would
  // still compile and would quietly exchange their values.
  static const RecordFieldPlaces kFields(
      this, {&position, &name, &text, &markerType, &type, &colorName, &alpha, &fillName, &a, &b,
             &angle, &drawBorder});
  return kFields.At(this, index);
}

// Every member is kept, "type" (the icon class) included: a marker loaded
// without it would lose its icon. A member that fails is skipped; the
// others still load.
LSError NetworkMarkerRecord::Serialize(ParamArchive& archive) {
  SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    // The results of these calls are left unused on purpose of the rule above: returning early on
    // an error, as the channel records do, would cut off the members that follow.
    body.SerializeVector3("position", position, V);
    body.SerializeString("name", name, V);
    body.SerializeString("text", text, V);
    body.SerializeInt("markerType", markerType, V);
    body.SerializeString("type", type, V);
    body.SerializeString("colorName", colorName, V);
    body.SerializeFloat("alpha", alpha, V);
    body.SerializeString("fillName", fillName, V);
    body.SerializeFloat("a", a, V);
    body.SerializeFloat("b", b, V);
    body.SerializeFloat("angle", angle, V);
    body.SerializeBool("drawBorder", drawBorder, V);
    return LSOK;
  });
  // The helper's own result is not passed on either, so LSOK from here does not tell the caller
  // that the marker was read in full.
  return LSOK;
}

NetworkMessageFormat& NetworkEffectsRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // sound and track default to the text "$NONE$", whereas voice, soundEnv and soundDet have no
  // default text given. A test for an empty string therefore does not recognise an unset sound or
  // track.
  return SystemFormatBuilder(format)
      .String("condition", M::None, "true")
      .String("sound", M::None, "$NONE$")
      .String("voice", M::None)
      .String("soundEnv", M::None)
      .String("soundDet", M::None)
      .String("track", M::None, "$NONE$")
      .Integer("titleType", M::VarUInt, 0)
      .Integer("titleEffect", M::VarUInt, 0)
      .String("title", M::None)
      .Format();
}

void NetworkEffectsRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"condition", "sound", "voice", "soundEnv", "soundDet", "track",
                             "titleType", "titleEffect", "title"});
}

void* NetworkEffectsRecord::Field(int32_t index) {
  // The two integers sit at 6 and 7 between strings, with title last at 8. The order has to follow
  // ScanOffsets, not the kind of member.
  static const RecordFieldPlaces kFields(this, {&condition, &sound, &voice, &soundEnv, &soundDet,
                                                &track, &titleType, &titleEffect, &title});
  return kFields.At(this, index);
}

// A member that fails is skipped; the others still load.
LSError NetworkEffectsRecord::Serialize(ParamArchive& archive) {
  SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    body.SerializeString("condition", condition, V);
    body.SerializeString("sound", sound, V);
    body.SerializeString("voice", voice, V);
    body.SerializeString("soundEnv", soundEnv, V);
    body.SerializeString("soundDet", soundDet, V);
    body.SerializeString("track", track, V);
    body.SerializeInt("titleType", titleType, V);
    body.SerializeInt("titleEffect", titleEffect, V);
    body.SerializeString("title", title, V);
    // Reports success whatever the calls above returned, so one bad member does not make the whole
    // body count as failed.
    return LSOK;
  });
  return LSOK;
}
