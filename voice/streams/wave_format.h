#pragma once
// The format of a sound's PCM data, laid out as the 18-byte format record
// of WAV files (all fields little-endian on disk).

#include <cstddef>
#include <cstdint>

struct WaveFormat {
  static constexpr uint16_t kTagPcm = 1;
  static constexpr size_t kRecordSize = 18;
  static constexpr size_t kOldRecordSize = 14;

  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;

  // 16-bit PCM of `channels` channels at `rate` Hz.
  static WaveFormat Pcm16(uint16_t channels, uint32_t rate);
  // From `size` bytes of a record (18, or the 14 of the old form, which has
  // no bits per sample and no extra size).
  static WaveFormat Read(const uint8_t* bytes, size_t size);
  void Write(uint8_t* out) const;

  bool operator==(const WaveFormat&) const = default;
};
