/*
 * Encodes test messages into the bytes of one frame: a single entry is written bare, any other
 * number goes into a container, and both ways share one helper that puts type and time before the
 * body. One entry that fails discards the whole frame.
 */
#include "tests/network/manager/test_frames.h"

#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"

namespace vorn::test {

namespace {

constexpr int32_t kContainer = 3;

bool WriteMessage(NetworkMessageWriter& writer, const FrameEntry& entry) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(entry.type);
  if (format == nullptr) return false;
  writer.WriteVarUInt(static_cast<uint32_t>(entry.type));
  writer.WriteInt(entry.message->time, NetworkCompression::None);
  return EncodeMessage(writer, *entry.message, *format);
}

}  // namespace

std::vector<uint8_t> EncodeFrame(std::span<const FrameEntry> entries, int32_t containerTime) {
  NetworkMessageWriter writer;
  if (entries.size() == 1) {
    if (!WriteMessage(writer, entries[0])) return {};
  } else {
    // An empty list also comes here and gives a container with count 0, not an empty result.
    writer.WriteVarUInt(kContainer);
    writer.WriteInt(containerTime, NetworkCompression::None);
    writer.WriteVarUInt(static_cast<uint32_t>(entries.size()));
    for (const FrameEntry& entry : entries) {
      if (!WriteMessage(writer, entry)) return {};
    }
  }
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

}  // namespace vorn::test
