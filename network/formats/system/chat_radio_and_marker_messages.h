/*
 * Declares the records as public members with defaults, and turns each into a message by giving it
 * a type number through NetworkSystemMessage. CreateFormat and ScanOffsets are static, since a
 * layout belongs to the type; Field is virtual and works on one object, so code that holds just a
 * NetworkMessage can reach a member by index. The aliases, not the record classes, are what
 * ChatRadioAndMarkerMessageTypes binds. Records with an archive form override CanSerialize and
 * Serialize together.
 */
#pragma once
// Messages for spoken and written communication: radio and transmitter chat,
// status texts, radio channel labels, call signs and members, map markers
// sent on a channel, voice on/off and mute lists, the radios and
// public-address broadcasters a player listens to, and script messages to
// players.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// Identified by a frequency and a name: unlike the radio chat record, it has no channel, sender
// reference or unit list.
class NetworkTransmitterChatRecord : public NetworkMessage {
 public:
  // updateClass belongs to the common signature; the records declared here give the same format
  // for any value of it.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // Assigns each field name its index. The format has to hold the fields by then, so it works on
  // what CreateFormat filled in.
  static void ScanOffsets(NetworkMessageFormat& format);
  // Returns the address of the member at an index. The caller has to know its type from the
  // format, because the pointer carries none.
  void* Field(int32_t index) override;

  float frequency = 0.0f;
  // A square of a real number is not negative, so the starting value of -1 lies outside the range
  // of real squared distances.
  float distanceSqr = -1.0f;
  RString name;
  RString text;
};
using NetworkMessageTransmitterChat = NetworkSystemMessage<NetworkTransmitterChatRecord, 16>;

// Carries both plain text and a NetworkSentence, with wordsClass as a string beside them; the
// format sends them as three separate fields.
class NetworkRadioChatRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t channel = 0;
  NetworkRef sender;
  NetworkRefArray units;
  RString text;
  NetworkSentence sentence;
  RString wordsClass;
};
using NetworkMessageRadioChat = NetworkSystemMessage<NetworkRadioChatRecord, 17>;

// Shares its first three fields, channel, sender and units, with the radio chat record, but has
// two strings in place of text and sentence.
class NetworkRadioChatWaveRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t channel = 0;
  NetworkRef sender;
  NetworkRefArray units;
  RString senderName;
  RString wave;
};
using NetworkMessageRadioChatWave = NetworkSystemMessage<NetworkRadioChatWaveRecord, 18>;

class NetworkSetSpeakerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t player = 0;
  bool on = false;
  int32_t creator = 0;
  // 64 bits wide, so it pairs with Int64 in CreateFormat; narrowing it means changing the format
  // too.
  int64_t id = 0;
};
using NetworkMessageSetSpeaker = NetworkSystemMessage<NetworkSetSpeakerRecord, 19>;

// Wraps a marker with the channel, sender and units it is sent with. The marker's look and
// position are in the nested message, not here.
class NetworkMarkerCreateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t channel = 0;
  NetworkRef sender;
  NetworkRefArray units;
  // Refers to a message of type 96, the number of NetworkMessageMarker below.
  NetworkMessageRef marker;
};
using NetworkMessageMarkerCreate = NetworkSystemMessage<NetworkMarkerCreateRecord, 36>;

class NetworkMarkerDeleteRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The only field, so it has to be enough to pick out the marker to delete.
  RString name;
};
using NetworkMessageMarkerDelete = NetworkSystemMessage<NetworkMarkerDeleteRecord, 37>;

class NetworkVoiceOnRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Part of the layout at index 0, but not proof of who is speaking: the server goes by the
  // sender's session.
  int32_t dpnid = 0;
  bool voiceOn = false;
};
using NetworkMessageVoiceOn = NetworkSystemMessage<NetworkVoiceOnRecord, 94>;

// Player numbers, where type 93 holds names; bound through type 93's offset
// table.
class NetworkRemoteMuteListRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Integers, although the borrowed offset table belongs to a record that holds text; the table
  // gives places by index and not element types.
  NetworkIntArray list;
};
using NetworkMessageRemoteMuteList = NetworkSystemMessage<NetworkRemoteMuteListRecord, 101>;

class NetworkRadioChannelLabelRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  // Goes with the Serialize override below. The records without an archive form override neither.
  bool CanSerialize() const override { return true; }
  // Returns the first error met, with the members after it left as they were.
  LSError Serialize(ParamArchive& archive) override;

  // The channel the new label is for. It starts at 0, which is also the default in the format.
  int32_t channel = 0;
  RString label;
};
using NetworkMessageRadioChannelLabel = NetworkSystemMessage<NetworkRadioChannelLabelRecord, 143>;

// Same shape as the label record, with the string under another name and another type number; the
// two differ in field name on the wire format and in the archive key.
class NetworkRadioChannelCallSignRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  int32_t channel = 0;
  RString callSign;
};
using NetworkMessageRadioChannelCallSign =
    NetworkSystemMessage<NetworkRadioChannelCallSignRecord, 144>;

class NetworkRadioChannelUnitsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  // Handles channel before units, so an error in channel leaves the list untouched.
  LSError Serialize(ParamArchive& archive) override;

  int32_t channel = 0;
  NetworkRefArray units;
};
using NetworkMessageRadioChannelUnits = NetworkSystemMessage<NetworkRadioChannelUnitsRecord, 145>;

class NetworkSendAUMsgRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Opaque to the format: it is sent as raw data, with no field of its own for a sender or a
  // target.
  NetworkRawData value;
};
using NetworkMessageSendAUMsg = NetworkSystemMessage<NetworkSendAUMsgRecord, 146>;

class NetworkSubscribeRadiosRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Starts at 1, as in the format. The server does not take it as the identity of the player whose
  // list changes.
  int32_t player = 1;
  // The spelling is part of the field name used in CreateFormat and ScanOffsets; correcting it in
  // one place only would break the binding.
  NetworkFloatArray frequences;
};
using NetworkMessageSubscribeRadios = NetworkSystemMessage<NetworkSubscribeRadiosRecord, 177>;

class NetworkSubscribePASReceiversRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Kept at index 0 ahead of the list, the same layout as in NetworkSubscribeRadiosRecord.
  int32_t player = 1;
  NetworkFloatArray broadcasterIDs;
};
using NetworkMessageSubscribePASReceivers =
    NetworkSystemMessage<NetworkSubscribePASReceiversRecord, 178>;

class NetworkStatusChatRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString text;
  // A string, with no default text in the format either, so a fresh record has it empty.
  RString color;
};
using NetworkMessageStatusChat = NetworkSystemMessage<NetworkStatusChatRecord, 191>;

// A map marker as a mission places it: shape, icon class, colour, brush and
// size. Travels whole and can be kept in an archive.
class NetworkMarkerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  // Returns LSOK even when members failed, unlike the channel records above, so the result can't
  // be used to detect a partly loaded marker.
  LSError Serialize(ParamArchive& archive) override;

  Vector3 position;
  RString name;
  RString text;
  int32_t markerType = 0;
  RString type;
  // The same text is the format's default for "colorName"; the two have to agree.
  RString colorName = "Default";
  // Sent with M::UnitByte, the only field in this record with that compression, while the archive
  // handles it as an ordinary float.
  float alpha = 1.0f;
  RString fillName = "Solid";
  float a = 1.0f;
  float b = 1.0f;
  float angle = 0.0f;
  bool drawBorder = false;
};
using NetworkMessageMarker = NetworkSystemMessage<NetworkMarkerRecord, 96>;

// A mission trigger's effects: the condition and the sounds, music and
// title it plays. Travels whole and can be kept in an archive.
class NetworkEffectsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  bool CanSerialize() const override { return true; }
  // Like the marker's, this goes on after a failed member and returns LSOK in any case.
  LSError Serialize(ParamArchive& archive) override;

  // Starts as the text "true", not as an empty string, so a fresh record holds a condition.
  RString condition = "true";
  RString sound = "$NONE$";
  RString voice;
  RString soundEnv;
  RString soundDet;
  RString track = "$NONE$";
  int32_t titleType = 0;
  int32_t titleEffect = 0;
  RString title;
};
using NetworkMessageEffects = NetworkSystemMessage<NetworkEffectsRecord, 97>;

// The span points at a static table and stays valid after the call; the caller does not own it.
std::span<const NetworkMessageTypeBinding> ChatRadioAndMarkerMessageTypes();
