#pragma once
// Frames built by hand, without a send path: one message (varuint type,
// 4-byte time, body) or a type-3 container (varuint 3, time, varuint count,
// then per message type, time and body), as the framing reader reads them.
#include <cstdint>
#include <span>
#include <vector>

#include "network/formats/framing.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"

namespace vorn::test {

struct FrameEntry {
  int32_t type;
  NetworkMessage* message;
};

namespace test_frames_detail {

inline bool WriteFrameMessage(NetworkMessageWriter& writer, const FrameEntry& entry) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(entry.type);
  if (format == nullptr) return false;
  writer.WriteVarUInt(static_cast<uint32_t>(entry.type));
  writer.WriteInt(entry.message->time, NetworkCompression::None);
  return EncodeMessage(writer, *entry.message, *format);
}

}  // namespace test_frames_detail

// One message alone, or several in a container; empty when a body fails to
// encode or a type has no registered format.
inline std::vector<uint8_t> EncodeFrame(std::span<const FrameEntry> entries,
                                        int32_t containerTime = 0) {
  constexpr int32_t kContainer = 3;
  NetworkMessageWriter writer;
  if (entries.size() == 1) {
    if (!test_frames_detail::WriteFrameMessage(writer, entries[0])) return {};
  } else {
    writer.WriteVarUInt(kContainer);
    writer.WriteInt(containerTime, NetworkCompression::None);
    writer.WriteVarUInt(static_cast<uint32_t>(entries.size()));
    for (const FrameEntry& entry : entries) {
      if (!test_frames_detail::WriteFrameMessage(writer, entry)) return {};
    }
  }
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

// The messages a frame reads as with every registered format and no type
// framed without time; 0 when one of them fails to decode.
inline int ReadFrameMessages(std::span<const uint8_t> frame) {
  class CountingSink final : public FrameMessageSink {
   public:
    bool OnContainer(int32_t) override { return true; }
    const NetworkMessageFormat* FormatFor(int32_t type) override {
      return GetNetworkMessageFormat(type);
    }
    bool OnFrameMessage(int32_t, NetworkMessage&, int32_t) override {
      ++messages;
      return true;
    }
    void OnDecodeFailure(int32_t, NetworkDecodeFailure) override { ++failures; }
    int messages = 0;
    int failures = 0;
  };
  static const FrameTimeList times;
  CountingSink sink;
  FramingReader(times).ReadFrame(frame, sink);
  return sink.failures == 0 ? sink.messages : 0;
}

}  // namespace vorn::test
