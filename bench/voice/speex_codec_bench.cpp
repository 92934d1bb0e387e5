// Our speex encoder (a frame read from a ring region, DC offset and gain
// applied, the length byte) beside libspeex called directly on the same
// frames.

#include <benchmark/benchmark.h>

#include <speex/speex.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "voice/codecs/speex_codec.h"

namespace {

// Both benchmarks encode the same synthetic second of sound, 50 frames of 160 samples at 8 kHz, in
// every iteration. One hands the whole signal to the codec in a single call, the other loops over
// the frames itself. Encoders are set up once outside the timing, so their state carries over
// between iterations, and items count frames.
constexpr int kFrames = 50;

std::vector<int16_t> SpeechLike(size_t samples) {
  std::vector<int16_t> signal(samples);
  double phase = 0.0;
  for (size_t i = 0; i < samples; ++i) {
    // The pitch glides from 120 towards 200 Hz. Adding up the phase keeps the wave continuous
    // while the frequency changes.
    phase += 2.0 * 3.14159265358979 * (120.0 + 80.0 * static_cast<double>(i) / static_cast<double>(samples)) / 8000.0;
    double value = 0.0;
    // The twelfth harmonic stays under 2,400 Hz, below the 4,000 Hz limit of this rate. The sum
    // stays below 1.86, so the scaled peak of about 11,100 fits an int16_t.
    for (int h = 1; h <= 12; ++h) value += std::sin(h * phase) / h;
    signal[i] = static_cast<int16_t>(value * 6000.0);
  }
  return signal;
}

void BM_OurSpeexEncoder(benchmark::State& state) {
  const Ref<SpeexCodec> codec(new SpeexCodec(8000));
  std::vector<int16_t> samples = SpeechLike(160 * kFrames);
  VoNSampleRegion region{{reinterpret_cast<uint8_t*>(samples.data()), static_cast<uint32_t>(samples.size())}, {}};
  std::vector<uint8_t> out(200 * kFrames);
  for (auto _ : state) {
    // Both sizes are set afresh so that every call starts with the full input and output, even if
    // the call changes them.
    uint32_t count = static_cast<uint32_t>(samples.size());
    uint32_t bytes = static_cast<uint32_t>(out.size());
    codec->Encode(region, count, out.data(), bytes, 0, 1.0f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_OurSpeexEncoder);

void BM_LibspeexDirect(benchmark::State& state) {
  void* encoder = speex_encoder_init(&speex_nb_mode);
  int quality = 3;
  int complexity = 2;
  speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &complexity);
  SpeexBits bits;
  speex_bits_init(&bits);
  std::vector<int16_t> samples = SpeechLike(160 * kFrames);
  std::vector<char> out(200 * kFrames);
  for (auto _ : state) {
    int written = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      // Without the reset each write would emit the earlier frames again.
      speex_bits_reset(&bits);
      speex_encode_int(encoder, samples.data() + 160 * frame, &bits);
      written += speex_bits_write(&bits, out.data() + written, 127);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  speex_bits_destroy(&bits);
  speex_encoder_destroy(encoder);
}
BENCHMARK(BM_LibspeexDirect);

}  // namespace
