#pragma once
// The audio a codec reads or writes: a region of a ring buffer, which is the
// samples up to the ring's end and then the rest from its start. Samples are
// signed 8-bit when the codec's bits per sample are 8 or fewer, otherwise
// signed 16-bit in the machine's (little-endian) order.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "voice samples are stored little-endian in native order");

struct VoNSampleSpan {
  uint8_t* data = nullptr;
  uint32_t samples = 0;
};

struct VoNSampleRegion {
  VoNSampleSpan first;
  VoNSampleSpan second;

  uint32_t Samples() const { return first.samples + second.samples; }
};

inline int VoNSampleBytes(int32_t bitsPerSample) { return bitsPerSample <= 8 ? 1 : 2; }

// Walks a region sample by sample, the first span before the second.
class VoNSampleCursor {
 public:
  VoNSampleCursor(const VoNSampleRegion& region, int32_t bitsPerSample)
      : region_(region), sampleBytes_(VoNSampleBytes(bitsPerSample)) {}

  uint32_t Remaining() const { return region_.Samples() - position_; }

  int32_t Read() {
    uint8_t* at = Advance();
    if (sampleBytes_ == 1) return static_cast<int8_t>(*at);
    int16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

  // `value` must fit the sample width.
  void Write(int32_t value) {
    uint8_t* at = Advance();
    if (sampleBytes_ == 1) {
      *at = static_cast<uint8_t>(static_cast<int8_t>(value));
      return;
    }
    const auto sample = static_cast<int16_t>(value);
    std::memcpy(at, &sample, sizeof sample);
  }

 private:
  // The caller checks Remaining() first.
  uint8_t* Advance() {
    const uint32_t index = position_++;
    if (index < region_.first.samples) return region_.first.data + size_t{index} * sampleBytes_;
    return region_.second.data + size_t{index - region_.first.samples} * sampleBytes_;
  }

  const VoNSampleRegion region_;
  const int sampleBytes_;
  uint32_t position_ = 0;
};
