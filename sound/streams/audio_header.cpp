#include "sound/streams/audio_header.h"

#include <algorithm>
#include <limits>

namespace Sound {
namespace {

int32_t RoundUp(int32_t value, int32_t multiple) {
  return static_cast<int32_t>((static_cast<int64_t>(value) + multiple - 1) / multiple * multiple);
}

// The smallest power of two not below `value`, from `floor` up to `cap`.
int32_t PowerOfTwoChunk(int32_t value, int32_t floor, int32_t cap) {
  if (value <= floor) return floor;
  int32_t chunk = floor;
  while (chunk < value && chunk < cap) chunk *= 2;
  return std::min(chunk, cap);
}

}  // namespace

AudioHeader AudioHeader::From(const WaveFormat& format, int32_t dataSize) {
  AudioHeader header;
  header.dataSize = dataSize > 0 ? static_cast<uint32_t>(dataSize) : 0;
  header.frequency = format.samplesPerSec;
  header.channels = static_cast<uint8_t>(std::min<uint16_t>(format.channels, 255));
  header.blockAlign = static_cast<uint8_t>(std::min<uint16_t>(format.blockAlign, 255));
  return header;
}

bool AudioHeader::IsValid() const {
  const bool pcm16 = (channels == 1 && blockAlign == 2) || (channels == 2 && blockAlign == 4);
  return pcm16 && dataSize > 0 &&
         dataSize <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) && frequency > 0 &&
         frequency <= kMaxFrequency;
}

StreamingSizes StreamingSizes::Of(const WaveFormat& format) {
  const uint32_t capped =
      std::min<uint32_t>(format.avgBytesPerSec, std::numeric_limits<int32_t>::max() / 2);
  return {static_cast<int32_t>(capped), std::max<int32_t>(format.channels, 1)};
}

int32_t StreamingSizes::PartBytes() const {
  return channels * 8192;
}

int32_t StreamingSizes::TotalBufferBytes(int32_t dataSize) const {
  if (bytesPerSecond > 524288) return RoundUp(bytesPerSecond, 8192);
  const int32_t x = std::min(2 * bytesPerSecond, dataSize);
  if (x > 524288) return 524288;
  if (x <= 32768) return 32768;
  return RoundUp(x, 32768);
}

int32_t StreamingSizes::InitialChunkBytes() const {
  return PowerOfTwoChunk(bytesPerSecond / 2, 8192, 131072);
}

int32_t StreamingSizes::NextChunkBytes() const {
  return PowerOfTwoChunk(bytesPerSecond / 4, 8192, 65536);
}

int32_t StreamingSizes::InitialLoadBytes(int32_t dataSize) const {
  // At least one part: a low-rate stereo sound's buffer leaves no room
  // beside two parts, and a first load of nothing would fail the sound.
  const int32_t initial = std::max(
      std::min(InitialChunkBytes(), TotalBufferBytes(dataSize) - 2 * PartBytes()), PartBytes());
  return static_cast<int32_t>(std::min<int64_t>(dataSize, 2 * static_cast<int64_t>(initial)));
}

int32_t StreamingSizes::RingSize(int32_t dataSize) const {
  return std::min(TotalBufferBytes(dataSize) / PartBytes(), kMaxRingParts);
}

int32_t StreamingSizes::InitialParts(int32_t dataSize) const {
  return InitialLoadBytes(dataSize) / PartBytes();
}

int32_t StreamingSizes::RefillParts(int32_t ringSize, int32_t lockedParts) const {
  const int32_t room = ringSize - lockedParts;
  // At least one part while there is room: below 16 kHz stereo the chunk is
  // smaller than a part, and a refill of none would stall the sound.
  return room < 1 ? room : std::min(room, std::max(NextChunkBytes() / PartBytes(), 1));
}

}  // namespace Sound
