// Arbitrary frames into the LPC decoder, and arbitrary samples into its
// encoder. The input: a 16-bit frame size (limited to 2 ... 666 as a
// descriptor's is), a coefficient-bits byte, a byte whose bit 0 picks 8-bit
// samples, bit 1 resets the decoder between calls; then the frames, which
// are also taken as samples for the encoder.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "voice/codecs/codec_factory.h"
#include "voice/codecs/lpc_codec.h"

extern "C" int VORN_FUZZ_ENTRY(lpc_decode_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t frameSamples = 2 + (data[0] | uint32_t{data[1]} << 8) % 665;
  const uint8_t descriptor[6] = {2, 0x40, 0x1F, static_cast<uint8_t>(frameSamples),
                                 static_cast<uint8_t>(frameSamples >> 8), data[2]};
  const int32_t bitsPerSample = (data[3] & 1) != 0 ? 8 : 16;
  const bool reset = (data[3] & 2) != 0;
  const Ref<VoNCodec> decoder = CreateDecoder(sizeof descriptor, descriptor, bitsPerSample);
  if (!decoder) __builtin_trap();
  const uint8_t* frames = data + 4;
  const auto bytes = static_cast<uint32_t>(size - 4);
  const uint32_t frameBytes = decoder->GetMaxFrameBytes();
  const int sampleBytes = bitsPerSample > 8 ? 2 : 1;

  // Two calls, the second over what the first left, into a region split
  // as a ring's would be.
  std::vector<uint8_t> output((bytes / frameBytes + 2) * frameSamples * static_cast<uint32_t>(sampleBytes));
  const uint32_t room = static_cast<uint32_t>(output.size()) / static_cast<uint32_t>(sampleBytes);
  const uint32_t split = room / 3;
  VoNSampleRegion region{{output.data(), split}, {output.data() + split * static_cast<uint32_t>(sampleBytes), room - split}};
  const uint32_t firstBytes = bytes / 2;
  uint32_t samples = 0;
  uint32_t consumed = firstBytes;
  decoder->Decode(region, samples, frames, consumed);
  if (consumed > firstBytes || samples > room) __builtin_trap();
  if (reset) decoder->Reset();
  samples = 0;
  consumed = bytes - firstBytes;
  decoder->Decode(region, samples, frames + firstBytes, consumed);
  if (consumed > bytes - firstBytes || samples > room) __builtin_trap();

  VoNCodecInfo info;
  decoder->GetInfo(info);
  const Ref<VoNCodec> encoder = CreateEncoder(info, bitsPerSample);
  std::vector<uint8_t> input(frames, frames + bytes);
  const uint32_t available = bytes / static_cast<uint32_t>(sampleBytes);
  VoNSampleRegion samplesIn{{input.data(), available}, {}};
  std::vector<uint8_t> encoded(frameBytes * (available / encoder->GetFrameSamples() + 1));
  uint32_t asked = available;
  uint32_t written = static_cast<uint32_t>(encoded.size());
  encoder->Encode(samplesIn, asked, encoded.data(), written, static_cast<int32_t>(data[2]) - 128,
                  static_cast<float>(data[0]) / 16.0f);
  if (written > encoded.size() || asked > available) __builtin_trap();
  return 0;
}
