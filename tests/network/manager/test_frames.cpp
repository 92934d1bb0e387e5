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

// Reads one message; false ends the frame.
bool ReadMessage(NetworkMessageReader& reader, FrameMessageSink& sink) {
  uint32_t type = 0;
  int32_t time = 0;
  const int start = reader.Position();
  if (!reader.ReadVarint(type) || !reader.ReadInt(time, NetworkCompression::None)) {
    sink.OnDecodeFailure(-1, NetworkDecodeFailure::Truncated);
    return false;
  }
  const auto typeNumber = static_cast<int32_t>(type);
  const NetworkMessageFormat* const format = sink.FormatFor(typeNumber);
  if (format == nullptr) return false;
  const NetworkMessageRef message = CreateNetworkMessage(typeNumber);
  if (message == nullptr) {
    sink.OnDecodeFailure(typeNumber, NetworkDecodeFailure::BadItem);
    return false;
  }
  message->time = time;
  NetworkDecodeFailure failure = NetworkDecodeFailure::None;
  NetworkDecodeOptions options;
  options.failure = &failure;
  if (!DecodeItems(*message, reader, *format, typeNumber, options)) {
    sink.OnDecodeFailure(typeNumber, failure);
    return false;
  }
  return sink.OnFrameMessage(typeNumber, *message, reader.Position() - start);
}

}  // namespace

std::vector<uint8_t> EncodeFrame(std::span<const FrameEntry> entries, int32_t containerTime) {
  NetworkMessageWriter writer;
  if (entries.size() == 1) {
    if (!WriteMessage(writer, entries[0])) return {};
  } else {
    writer.WriteVarUInt(kContainer);
    writer.WriteInt(containerTime, NetworkCompression::None);
    writer.WriteVarUInt(static_cast<uint32_t>(entries.size()));
    for (const FrameEntry& entry : entries) {
      if (!WriteMessage(writer, entry)) return {};
    }
  }
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

void TestFrameReader::ReadFrame(std::span<const uint8_t> frame, FrameMessageSink& sink) {
  NetworkMessageReader reader(frame.data(), static_cast<int>(frame.size()));
  uint32_t type = 0;
  int32_t time = 0;
  if (!reader.ReadVarint(type)) {
    sink.OnDecodeFailure(-1, NetworkDecodeFailure::Truncated);
    return;
  }
  if (type != kContainer) {
    NetworkMessageReader single(frame.data(), static_cast<int>(frame.size()));
    if (ReadMessage(single, sink) && single.Remaining() != 0)
      sink.OnDecodeFailure(static_cast<int32_t>(type), NetworkDecodeFailure::Truncated);
    return;
  }
  int32_t count = 0;
  if (!reader.ReadInt(time, NetworkCompression::None) || !reader.ReadVarUInt(count)) {
    sink.OnDecodeFailure(kContainer, NetworkDecodeFailure::Truncated);
    return;
  }
  if (!sink.OnContainer(count)) return;
  for (int32_t n = 0; n < count; ++n) {
    if (!ReadMessage(reader, sink)) return;
  }
  if (reader.Remaining() != 0) sink.OnDecodeFailure(kContainer, NetworkDecodeFailure::Truncated);
}

}  // namespace vorn::test
