#pragma once
// The uncompressed voice codec: keeps the top 6 bits of every sample, four
// samples in three bytes.

#include <cstdint>

#include "voice/codecs/voice_codec.h"

class PCMCodec final : public VoNCodec {
 public:
  // `frameSamples` is rounded up to a multiple of 4.
  PCMCodec(int32_t sampleRate, int32_t bitsPerSample, int32_t frameSamples);

  void GetInfo(VoNCodecInfo& info) const override;
  int32_t Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output, uint32_t& bytes,
                 int32_t dcOffset, float gain) override;
  uint32_t GetMaxFrameBytes() const override;
  uint32_t GetFrameSamples() const override;
  int32_t Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                 uint32_t& bytes) override;
  size_t WriteDescriptor(uint8_t* output) const override;

 private:
  ~PCMCodec() override = default;

  const int32_t sampleRate_;
  const int32_t bitsPerSample_;
  const int32_t frameSamples_;
};
