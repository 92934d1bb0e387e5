/*
 * Builds outgoing message frames and takes received ones apart. A frame is a type number, a time
 * unless the type goes without one, and the body; a container puts its own type, time and count
 * before several of these. FrameSender encodes through the host's formats, then SendBuffer
 * protects the bytes and passes them to DXSendMsg. FramingReader walks the same layout and gives
 * each message to the sink. Bodies have no length, so both sides need the same formats and the
 * same list of types without time.
 */
#include "network/formats/framing.h"

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_reader.h"

namespace {
constexpr int kReservedFrameBytes = 1024;
}  // namespace

// Types outside the table are ignored, which keeps the bitset index in range.
void FrameTimeList::SetWithoutTime(int32_t type, bool without) {
  if (type >= 0 && type < kNetworkMessageTypeCount)
    withoutTime_.set(static_cast<size_t>(type), without);
}

bool ServerFrameSend::DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                                int32_t flags) {
  // Counts the bytes handed over, whether or not the session accepts them.
  if (countBytes_) bytesSent_ += static_cast<int64_t>(buffer.size());
  return session_.SendMsg(to, buffer, messageId, flags);
}

// The recipient argument is ignored: a client sends to its server only.
bool ClientFrameSend::DXSendMsg(int32_t, std::span<const uint8_t> buffer, int32_t& messageId,
                                int32_t flags) {
  return session_.SendMsg(serverId_, buffer, messageId, flags);
}

void FrameSender::WriteTime(NetworkMessageWriter& writer, int32_t type, int32_t time) const {
  // Must mirror the test in ReadMessage; if the two disagree, the reader takes time bytes for the
  // body or the reverse.
  if (!times_.IsTypeWithoutTime(type)) writer.WriteInt(time, NetworkCompression::None);
}

// True means the player has no send context and the caller must give up.
bool FrameSender::ReportIfGone(int32_t to) {
  if (host_.HasSendContext(to)) return false;
  LstF("GetDContext failed for player %d (sending). The connection no longer exists", to);
  return true;
}

int32_t FrameSender::SendSingle(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) {
  const NetworkMessageFormat* const format = host_.FormatFor(type);
  if (format == nullptr) return 0;
  if (ReportIfGone(to)) return 0;
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kReservedFrameBytes);
  writer.WriteVarUInt(static_cast<uint32_t>(type));
  WriteTime(writer, type, message.time);
  if (!EncodeMessage(writer, message, *format)) {
    LstF("Message of type %d to player %d not sent: it could not be encoded", type, to);
    return 0;
  }
  // The size before protection, type number and time included.
  message.encodedSize = writer.Size();
  // Promotion counts the protection trailer too: a message that fits only
  // before protection would otherwise be refused by the session unsent.
  const int32_t limit = host_.MaxPacketSize() - kFrameLinkHeaders;
  // With a limit of 1000, a message of 990 bytes and 16 of protection makes 1006 and is promoted.
  // Flags that already ask for guaranteed sending stay as they are.
  if (writer.Size() + host_.ProtectionOverhead() > limit &&
      (flags & frame_send_flag::kGuaranteed) == 0)
    flags |= frame_send_flag::kGuaranteed | frame_send_flag::kNotify;
  if ((flags & frame_send_flag::kNotCounted) == 0) host_.CountSentType(type, writer.Size(), flags);
  int32_t sent = 0;
  SendBuffer(to, std::span(writer.Data(), static_cast<size_t>(writer.Size())),
             type == kKeySwitchFrameType, flags, sent);
  return sent;
}

int32_t FrameSender::SendAggregated(int32_t to, std::span<const FrameQueueEntry> queue,
                                    int32_t count, int32_t flags) {
  if (count <= 0 || static_cast<size_t>(count) > queue.size()) return 0;
  // A single message needs no container. It is marked as not counted because the container path
  // below does not call CountSentType either.
  if (count == 1)
    return SendSingle(to, *queue[0].message, queue[0].type, flags | frame_send_flag::kNotCounted);
  if (ReportIfGone(to)) return 0;
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kReservedFrameBytes);
  writer.WriteVarUInt(kAggregateFrameType);
  WriteTime(writer, kAggregateFrameType, host_.CurrentNetworkTime());
  writer.WriteVarUInt(static_cast<uint32_t>(count));
  bool switchKey = false;
  for (const FrameQueueEntry& entry : queue.first(static_cast<size_t>(count))) {
    const NetworkMessageFormat* const format = host_.FormatFor(entry.type);
    // One key-switch message anywhere in the container marks the whole packet, since protection is
    // applied once to all of it.
    switchKey = switchKey || entry.type == kKeySwitchFrameType;
    writer.WriteVarUInt(static_cast<uint32_t>(entry.type));
    WriteTime(writer, entry.type, entry.message->time);
    if (format == nullptr || !EncodeMessage(writer, *entry.message, *format)) {
      // Bodies carry no lengths: one bad body would corrupt every later one.
      LstF("Aggregate of %d messages to player %d not sent: type %d could not be encoded", count,
           to, entry.type);
      return 0;
    }
  }
  // The size estimate the queue aggregated by is approximate: a buffer that
  // will not fit a datagram after protection must go guaranteed.
  const int32_t limit = host_.MaxPacketSize() - kFrameLinkHeaders;
  if (writer.Size() + host_.ProtectionOverhead() > limit &&
      (flags & frame_send_flag::kGuaranteed) == 0)
    flags |= frame_send_flag::kGuaranteed | frame_send_flag::kNotify;
  int32_t sent = 0;
  SendBuffer(to, std::span(writer.Data(), static_cast<size_t>(writer.Size())), switchKey, flags,
             sent);
  return sent;
}

int32_t FrameSender::SendBuffer(int32_t to, std::span<const uint8_t> payload, bool switchKey,
                                int32_t flags, int32_t& sentLength) {
  // Stays 0 if protection fails; otherwise it becomes the size of the protected packet, not of the
  // payload.
  sentLength = 0;
  std::vector<uint8_t> packet;
  if (!host_.Protect(to, payload, switchKey, packet)) return -1;
  sentLength = static_cast<int32_t>(packet.size());
  host_.CountSentTo(to, sentLength);
  int32_t messageId = -1;
  if (!host_.DXSendMsg(to, packet, messageId, flags)) {
    const char* const name = host_.PlayerName(to);
    LstF("Message not sent - error %x, message ID = %x, to %d (%s)", 0u,
         static_cast<unsigned>(messageId), to, name != nullptr ? name : "<no>");
    return -1;
  }
  return messageId;
}

bool FramingReader::ReadMessage(NetworkMessageReader& reader, FrameMessageSink& sink) const {
  const int start = reader.Position();
  int32_t type = 0;
  if (!reader.ReadVarUInt(type)) {
    // The type is reported as -1 because it could not be read.
    sink.OnDecodeFailure(-1, NetworkDecodeFailure::Truncated);
    return false;
  }
  int32_t time = 0;
  if (!times_.IsTypeWithoutTime(type) && !reader.ReadInt(time, NetworkCompression::None)) {
    sink.OnDecodeFailure(type, NetworkDecodeFailure::Truncated);
    return false;
  }
  const NetworkMessageFormat* const format = sink.FormatFor(type);
  // The sink's own refusal ends the frame without a failure report.
  if (format == nullptr) return false;
  // Separates a type that has no creator from a body that fails to decode, before anything is
  // created.
  if (GetNetworkMessageCreator(type) == nullptr) {
    sink.OnDecodeFailure(type, NetworkDecodeFailure::BadItem);
    return false;
  }
  const NetworkMessageRef message = CreateNetworkMessage(type);
  if (message == nullptr) {
    sink.OnDecodeFailure(type, NetworkDecodeFailure::BadItem);
    return false;
  }
  message->time = time;
  NetworkDecodeFailure failure = NetworkDecodeFailure::None;
  NetworkDecodeOptions options;
  options.failure = &failure;
  if (!DecodeItems(*message, reader, *format, type, options)) {
    sink.OnDecodeFailure(type, failure);
    return false;
  }
  // The size runs from the type number to the end of the body, so it includes the time.
  return sink.OnFrameMessage(type, *message, reader.Position() - start);
}

void FramingReader::ReadFrame(std::span<const uint8_t> frame, FrameMessageSink& sink) {
  NetworkMessageReader reader(frame.data(), static_cast<int>(frame.size()));
  int32_t type = 0;
  if (!reader.ReadVarUInt(type)) {
    sink.OnDecodeFailure(-1, NetworkDecodeFailure::Truncated);
    return;
  }
  if (type != kAggregateFrameType) {
    // ReadMessage reads the type itself, so it gets a new reader at byte 0; the first reader only
    // looked ahead to tell a container from a single message.
    NetworkMessageReader single(frame.data(), static_cast<int>(frame.size()));
    // Leftover bytes are reported after the message has already reached the sink.
    if (ReadMessage(single, sink) && single.Remaining() != 0)
      sink.OnDecodeFailure(type, NetworkDecodeFailure::Truncated);
    return;
  }
  int32_t time = 0;
  int32_t count = 0;
  // The container's time is read only to move past it, as each message has its own. The count is
  // checked for a negative value because it is held in a signed integer.
  if ((!times_.IsTypeWithoutTime(kAggregateFrameType) &&
       !reader.ReadInt(time, NetworkCompression::None)) ||
      !reader.ReadVarUInt(count) || count < 0) {
    sink.OnDecodeFailure(kAggregateFrameType, NetworkDecodeFailure::Truncated);
    return;
  }
  if (!sink.OnContainer(count)) return;
  for (int32_t n = 0; n < count; ++n) {
    // After a failure the start of the next message is unknown, so the rest is dropped; messages
    // already handed over stay delivered.
    if (!ReadMessage(reader, sink)) return;
  }
  if (reader.Remaining() != 0)
    sink.OnDecodeFailure(kAggregateFrameType, NetworkDecodeFailure::Truncated);
}
