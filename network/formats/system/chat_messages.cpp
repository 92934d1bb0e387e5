/*
 * Describes the wire layout of the chat line and of the custom radio channel message, and lets
 * generic code reach their members by number. CreateFormat names the fields with type, compression
 * and default; ScanOffsets binds those names to indices from 0 up; Field turns an index into a
 * member's address. Names must agree between CreateFormat and ScanOffsets, and order must agree
 * between ScanOffsets and Field. The channel record also has an archive form, which goes by member
 * name instead of index.
 */
#include "network/formats/system/chat_messages.h"

#include "config/param_archive.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/system/system_format_builder.h"

using M = NetworkCompression;
using T = NetworkDataType;

// From a client, "name" and "sender" are replaced with the sender identity's
// name and the sender's person before the line is relayed or logged;
// "channel" is used only within 0 to 17; the text and the name go into a
// log only with control characters replaced.
NetworkMessageFormat& NetworkChatRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Ref("sender")
      .Empty("units", T::RefArray)
      .String("name", M::None)
      .String("text", M::None)
      .Format();
}

void NetworkChatRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "sender", "units", "name", "text"});
}

void* NetworkChatRecord::Field(int32_t index) {
  // Built once, from the first object that gets here, then applied by At to whichever object is
  // passed in, so the places have to be relative to the object. Index 3 gives name, as in
  // ScanOffsets.
  static const RecordFieldPlaces kFields(this, {&channel, &sender, &units, &name, &text});
  return kFields.At(this, index);
}

// "channel" is used only within 6 to 15.
NetworkMessageFormat& NetworkCreateRadioChannelRecord::CreateFormat(int32_t,
                                                                    NetworkMessageFormat& format) {
  return SystemFormatBuilder(format)
      .Integer("channel", M::Compact, 0)
      .Integer("color", M::None, -1)
      .String("label", M::None)
      .String("callSign", M::None)
      .Empty("units", T::RefArray)
      .Format();
}

void NetworkCreateRadioChannelRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"channel", "color", "label", "callSign", "units"});
}

void* NetworkCreateRadioChannelRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&channel, &color, &label, &callSign, &units});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> ChatMessageTypes() {
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageChat>(),
      BindMessageType<NetworkMessageMuteList>(),
      BindMessageType<NetworkMessageCreateRadioChannel>(),
  };
  // The span only points at the table, so kTypes has to be static to outlive the call.
  return kTypes;
}

LSError NetworkCreateRadioChannelRecord::Serialize(ParamArchive& archive) {
  return SerializeNetworkMessageBody(*this, archive, [this](ParamArchive& body) {
    constexpr int V = kNetworkMessageArchiveVersion;
    LSError error = LSOK;
    // The first failure ends the body and is returned. If "label" fails, channel and color have
    // been handled, while callSign and units are not touched.
    if ((error = body.SerializeInt("channel", channel, V)) != LSOK) return error;
    if ((error = body.SerializeInt("color", color, V)) != LSOK) return error;
    if ((error = body.SerializeString("label", label, V)) != LSOK) return error;
    if ((error = body.SerializeString("callSign", callSign, V)) != LSOK) return error;
    if ((error = SerializeNetworkRefArray(body, "units", units)) != LSOK) return error;
    return error;
  });
}
