#pragma once
// What a wave needs to know of a sound before its data, and the sizes in
// which a streamed sound is read ahead of playback.
//
// Only 16-bit PCM, mono or stereo, with some data, at most 192,000 Hz and
// below 2^31 bytes is valid; nothing else is cached or played.

#include <cstdint>

#include "voice/streams/wave_format.h"

namespace Sound {

struct AudioHeader {
  static constexpr uint32_t kMaxFrequency = 192000;

  uint32_t dataSize = 0;
  uint32_t frequency = 0;
  uint8_t channels = 0;
  uint8_t blockAlign = 0;

  static AudioHeader From(const WaveFormat& format, int32_t dataSize);
  bool IsValid() const;
  bool operator==(const AudioHeader&) const = default;
};

// The ring of parts a streamed sound keeps in flight holds at most this many.
inline constexpr int32_t kMaxRingParts = 16;
// Sounds of at most this many data bytes are loaded whole.
inline constexpr int32_t kWholeLoadBytes = 262144;

// Streaming sizes from the format's bytes per second and channel count.
struct StreamingSizes {
  int32_t bytesPerSecond = 0;
  int32_t channels = 0;

  static StreamingSizes Of(const WaveFormat& format);
  // 4096 sample frames of 16-bit audio.
  int32_t PartBytes() const;
  int32_t TotalBufferBytes(int32_t dataSize) const;
  int32_t InitialChunkBytes() const;
  int32_t NextChunkBytes() const;
  int32_t InitialLoadBytes(int32_t dataSize) const;
  int32_t RingSize(int32_t dataSize) const;
  int32_t InitialParts(int32_t dataSize) const;
  // Parts of a refill while `lockedParts` are with the voice; below 1 when
  // the ring is full.
  int32_t RefillParts(int32_t ringSize, int32_t lockedParts) const;
};

}  // namespace Sound
