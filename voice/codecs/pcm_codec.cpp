/*
 * Packs samples into 6-bit codes, four to every three bytes, and unpacks them again. Encode and
 * Decode follow one scheme: round the sample count up to whole groups of four, check both buffers
 * for the rounded amount, then run through the groups without further bounds checks. No signal
 * state passes from one call to the next, since the members are constants set by the constructor.
 */
#include "voice/codecs/pcm_codec.h"

#include <cmath>
#include <cstdio>

namespace {

// Adding 3 and clearing the two low bits turns 5 into 8 and leaves 0 and 8 as they are.
uint32_t RoundUpToFour(uint32_t count) { return (count + 3u) & ~3u; }

}  // namespace

PCMCodec::PCMCodec(int32_t sampleRate, int32_t bitsPerSample, int32_t frameSamples)
    : sampleRate_(sampleRate),
      bitsPerSample_(bitsPerSample),
      frameSamples_(static_cast<int32_t>(RoundUpToFour(static_cast<uint32_t>(frameSamples > 0 ? frameSamples : 0)))) {}

void PCMCodec::GetInfo(VoNCodecInfo& info) const {
  info = VoNCodecInfo{};
  std::snprintf(info.name, sizeof info.name, "%s", "PCM codec (48kbit)");
  info.family = kVoNFamilyPcm;
  info.subFamily = 1;
  info.bitRate = info.minBitRate = info.maxBitRate = sampleRate_ * 6;
  info.bitsPerSample = bitsPerSample_;
  info.minBitsPerSample = 8;
  info.maxBitsPerSample = 16;
  info.sampleRate = sampleRate_;
  info.minSampleRate = 4000;
  info.maxSampleRate = 16000;
  info.frameSamples = frameSamples_;
  info.minFrameSamples = 100;
  info.maxFrameSamples = 2000;
}

int32_t PCMCodec::Encode(const VoNSampleRegion& input, uint32_t& samples, uint8_t* output,
                         uint32_t& bytes, int32_t dcOffset, float gain) {
  // The input must hold the rounded count, not just the samples asked for: 158 becomes 160 samples
  // and 120 bytes.
  const uint32_t count = RoundUpToFour(samples);
  const uint32_t produced = count / 4 * 3;
  if (input.Samples() < count || bytes < produced) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  VoNSampleCursor reader(input, bitsPerSample_);
  const bool wide = bitsPerSample_ > 8;
  auto nextCode = [&]() -> uint32_t {
    // Not clipped: only the code's six bits are kept.
    const auto value = static_cast<int32_t>(std::lrint(static_cast<float>(reader.Read() - dcOffset) * gain));
    const auto bits = static_cast<uint32_t>(value);
    // Shifting the unsigned bits keeps the two's complement pattern, so negative samples round
    // down: a 16-bit -1 gives code 63, which decodes to -1024.
    return wide ? (bits >> 10) & 63u : (bits & 255u) >> 2;
  };
  uint8_t* out = output;
  for (uint32_t i = 0; i < count; i += 4) {
    // Separate statements fix the order in which the cursor is read. Codes 1, 2, 3, 4 become the
    // bytes 4, 32, 196.
    const uint32_t c1 = nextCode();
    const uint32_t c2 = nextCode();
    const uint32_t c3 = nextCode();
    const uint32_t c4 = nextCode();
    *out++ = static_cast<uint8_t>(c1 << 2 | c2 >> 4);
    *out++ = static_cast<uint8_t>((c2 & 15u) << 4 | c3 >> 2);
    *out++ = static_cast<uint8_t>((c3 & 3u) << 6 | c4);
  }
  samples = count;
  bytes = produced;
  return kVoNCodecOk;
}

// The division is exact because the frame length is a multiple of 4: 160 samples give 120 bytes.
uint32_t PCMCodec::GetMaxFrameBytes() const { return static_cast<uint32_t>(frameSamples_) * 6 / 8; }

uint32_t PCMCodec::GetFrameSamples() const { return static_cast<uint32_t>(frameSamples_); }

int32_t PCMCodec::Decode(const VoNSampleRegion& output, uint32_t& samples, const uint8_t* input,
                         uint32_t& bytes) {
  const uint32_t count = RoundUpToFour(samples);
  const uint32_t consumed = count / 4 * 3;
  // The frame bytes are checked against what the caller holds before any is read.
  if (output.Samples() < count || bytes < consumed) {
    samples = 0;
    bytes = 0;
    return kVoNCodecNoRoom;
  }
  VoNSampleCursor writer(output, bitsPerSample_);
  const bool wide = bitsPerSample_ > 8;
  // The code is the sample's top six bits; the low bits are zero.
  auto put = [&](uint32_t code) {
    // The narrowing cast restores the sign: code 63 shifted by 10 is 64512, which becomes -1024.
    writer.Write(wide ? static_cast<int16_t>(code << 10) : static_cast<int8_t>(code << 2));
  };
  const uint8_t* in = input;
  for (uint32_t i = 0; i < count; i += 4) {
    const uint32_t b0 = in[0];
    const uint32_t b1 = in[1];
    const uint32_t b2 = in[2];
    in += 3;
    put(b0 >> 2);
    put((b0 & 3u) << 4 | b1 >> 4);
    put((b1 & 15u) << 2 | b2 >> 6);
    put(b2 & 63u);
  }
  samples = count;
  bytes = consumed;
  return kVoNCodecOk;
}

size_t PCMCodec::WriteDescriptor(uint8_t* output) const {
  // A null output only asks for the length. Both values go low byte first in 16 bits, so a rate of
  // 8000 is sent as 64, 31.
  if (output != nullptr) {
    output[0] = kVoNDescriptorPcm;
    output[1] = static_cast<uint8_t>(sampleRate_);
    output[2] = static_cast<uint8_t>(sampleRate_ >> 8);
    output[3] = static_cast<uint8_t>(frameSamples_);
    output[4] = static_cast<uint8_t>(frameSamples_ >> 8);
  }
  return 5;
}
