// Arbitrary sub-stream sets through the stream mixer: the first byte picks
// the mix's channels (1 or 2) and the mix length; then each sub-stream is a
// channel byte (1, 2 or anything else), a gain byte, a 16-bit sample count
// and its samples, cut to what the input holds. The first sub-stream is
// copied, the rest added, as the mixer job does. The mix is never written
// past its end, and a stereo sub-stream never mixes into a mono mix.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "sound/streams/multi_audio_stream.h"

namespace stream_mixer_fuzz {
namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Byte(uint8_t& out) {
    if (at >= size) return false;
    out = data[at++];
    return true;
  }
};

}  // namespace
}  // namespace stream_mixer_fuzz

extern "C" int VORN_FUZZ_ENTRY(stream_mixer_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace stream_mixer_fuzz;
  Reader in{data, size};
  uint8_t head = 0;
  if (!in.Byte(head)) return 0;
  const int32_t outChannels = (head & 1) + 1;
  const int32_t outSamples = ((head >> 1) + 1) * 8 * outChannels + (head % 3);
  // Guard samples on both sides catch a write outside the mix.
  std::vector<int16_t> out(static_cast<size_t>(outSamples) + 16, 0x5a5a);
  for (int sub = 0; sub < Sound::MultiAudioStream::kMaxSubStreams; ++sub) {
    uint8_t channels = 0, gain = 0, countLow = 0, countHigh = 0;
    if (!in.Byte(channels) || !in.Byte(gain) || !in.Byte(countLow) || !in.Byte(countHigh)) break;
    const size_t wanted = static_cast<size_t>(countLow | (countHigh << 8));
    const size_t available = (in.size - in.at) / 2;
    std::vector<int16_t> samples(std::min(wanted, available));
    if (!samples.empty()) std::memcpy(samples.data(), in.data + in.at, samples.size() * 2);
    in.at += samples.size() * 2;
    const int32_t inChannels = channels % 4;
    const bool mixed = Sound::Internal::StreamMixerJob::MixSamples(
        samples.data(), static_cast<int32_t>(samples.size()), inChannels, out.data() + 8,
        outSamples, outChannels, gain / 64.0f, sub == 0);
    const bool pairs =
        (inChannels == outChannels && inChannels >= 1) || (inChannels == 1 && outChannels == 2);
    Check(mixed == pairs);
  }
  for (int i = 0; i < 8; ++i) Check(out[i] == 0x5a5a && out[out.size() - 1 - i] == 0x5a5a);
  return 0;
}
