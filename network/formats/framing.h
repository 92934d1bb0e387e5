#pragma once
// Message frames: one message (varuint type, time, body) or the type-3
// aggregate (varuint 3, time, varuint count, then per message its type,
// time and body, with no lengths). The time is a 4-byte little-endian
// network time in ms, left out for the types the time list names. The
// senders frame, protect and hand the buffer to the session; the reader
// turns a frame back into messages.
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "network/formats/frame_reader.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/transport/session/frame_session.h"

inline constexpr int32_t kAggregateFrameType = 3;
inline constexpr int32_t kKeySwitchFrameType = 234;
// The IP and UDP headers (28) and the datagram header (24).
inline constexpr int32_t kFrameLinkHeaders = 52;

namespace frame_send_flag {
inline constexpr int32_t kGuaranteed = 1;
inline constexpr int32_t kUrgent = 2;
inline constexpr int32_t kNotCounted = 4;
inline constexpr int32_t kNotify = 8;
}  // namespace frame_send_flag

// The types whose frames carry no time; empty until the game sets it.
class FrameTimeList {
 public:
  bool IsTypeWithoutTime(int32_t type) const {
    return type >= 0 && type < kNetworkMessageTypeCount &&
           withoutTime_.test(static_cast<size_t>(type));
  }
  void SetWithoutTime(int32_t type, bool without);

 private:
  std::bitset<kNetworkMessageTypeCount> withoutTime_;
};

// What the senders need of the network component.
class FrameSendHost {
 public:
  virtual ~FrameSendHost() = default;
  virtual const NetworkMessageFormat* FormatFor(int32_t type) = 0;
  // Whether the player's connection still has a send context.
  virtual bool HasSendContext(int32_t to) = 0;
  // Protects the payload into `packet` and switches to the pending key
  // afterwards when asked; false when the connection is gone.
  virtual bool Protect(int32_t to, std::span<const uint8_t> payload, bool switchKey,
                       std::vector<uint8_t>& packet) = 0;
  // Bytes the protection appends.
  virtual int32_t ProtectionOverhead() const = 0;
  virtual int32_t MaxPacketSize() const = 0;
  virtual int32_t CurrentNetworkTime() const = 0;
  virtual void CountSentType(int32_t type, int32_t size, int32_t flags) = 0;
  virtual void CountSentTo(int32_t to, int32_t size) = 0;
  // The player's name, null when unknown.
  virtual const char* PlayerName(int32_t player) = 0;
  // The side's send to its session (server: to the player; client: to the server).
  virtual bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                         int32_t flags) = 0;
};

// The server side's and the client side's DXSendMsg over a session.
class ServerFrameSend {
 public:
  explicit ServerFrameSend(FrameSession& session) : session_(session) {}
  bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags);
  void SetByteCounting(bool on) { countBytes_ = on; }
  int64_t BytesSent() const { return bytesSent_; }

 private:
  FrameSession& session_;
  bool countBytes_ = false;
  int64_t bytesSent_ = 0;
};

class ClientFrameSend {
 public:
  ClientFrameSend(FrameSession& session, int32_t serverId)
      : session_(session), serverId_(serverId) {}
  // Always to the server; `to` is not used.
  bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags);

 private:
  FrameSession& session_;
  int32_t serverId_;
};

struct FrameQueueEntry {
  int32_t type = 0;
  NetworkMessageRef message;
};

class FrameSender {
 public:
  FrameSender(FrameSendHost& host, const FrameTimeList& times) : host_(host), times_(times) {}

  // Each returns the length of the sent buffer, 0 when nothing was sent.
  int32_t SendSingle(int32_t to, NetworkMessage& message, int32_t type, int32_t flags);
  int32_t SendAggregated(int32_t to, std::span<const FrameQueueEntry> queue, int32_t count,
                         int32_t flags);
  // Protects and hands the payload over: the session's message id, -1 when
  // nothing left.
  int32_t SendBuffer(int32_t to, std::span<const uint8_t> payload, bool switchKey, int32_t flags,
                     int32_t& sentLength);

 private:
  void WriteTime(NetworkMessageWriter& writer, int32_t type, int32_t time) const;
  bool ReportIfGone(int32_t to);

  FrameSendHost& host_;
  const FrameTimeList& times_;
};

// Reads single frames and aggregates, creating each message by its type.
class FramingReader final : public FrameReader {
 public:
  explicit FramingReader(const FrameTimeList& times) : times_(times) {}
  void ReadFrame(std::span<const uint8_t> frame, FrameMessageSink& sink) override;

 private:
  bool ReadMessage(class NetworkMessageReader& reader, FrameMessageSink& sink) const;
  const FrameTimeList& times_;
};
