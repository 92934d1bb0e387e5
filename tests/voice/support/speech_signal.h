#pragma once
// Speech-like test audio: a sum of harmonics whose pitch glides, with a
// slowly moving loudness, and the measures the codec tests judge it by.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "voice/codecs/sample_region.h"

namespace voice_test {

// `samples` at `rate` Hz; the pitch glides from `startPitch` to `endPitch`
// Hz and the harmonics fall off as 1/h.
inline std::vector<int16_t> SpeechLikeSignal(int rate, int samples, float startPitch = 120.0f,
                                             float endPitch = 220.0f, float amplitude = 9000.0f) {
  std::vector<int16_t> signal(static_cast<size_t>(samples));
  double phase = 0.0;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < samples; ++i) {
    const double progress = static_cast<double>(i) / samples;
    const double pitch = startPitch + (endPitch - startPitch) * progress;
    phase += 2.0 * pi * pitch / rate;
    double value = 0.0;
    for (int harmonic = 1; harmonic * pitch < rate * 0.45 && harmonic <= 12; ++harmonic) {
      value += std::sin(harmonic * phase) / harmonic;
    }
    const double envelope = 0.6 + 0.4 * std::sin(2.0 * pi * 3.0 * i / rate);
    signal[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(value * envelope * amplitude * 0.5, -32767.0, 32767.0));
  }
  return signal;
}

// A region over the samples, split in two spans at `split` as a ring would be.
inline VoNSampleRegion RegionOver(std::vector<int16_t>& samples, size_t split) {
  split = std::min(split, samples.size());
  VoNSampleRegion region;
  region.first = {reinterpret_cast<uint8_t*>(samples.data()), static_cast<uint32_t>(split)};
  region.second = {reinterpret_cast<uint8_t*>(samples.data() + split),
                   static_cast<uint32_t>(samples.size() - split)};
  return region;
}

inline VoNSampleRegion RegionOver(std::vector<int16_t>& samples) { return RegionOver(samples, samples.size()); }

// The signal-to-noise ratio in dB of `decoded` against `original`, at the
// delay up to `maxDelay` that suits the decoded signal best, measured from
// `skip` on (a codec's first frames are its warm-up).
inline double BestSnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded,
                        int maxDelay, int skip) {
  double best = -100.0;
  for (int delay = 0; delay <= maxDelay; ++delay) {
    double signal = 0.0;
    double noise = 0.0;
    for (size_t i = static_cast<size_t>(skip); i + static_cast<size_t>(delay) < decoded.size() && i < original.size(); ++i) {
      const double reference = original[i];
      const double error = decoded[i + static_cast<size_t>(delay)] - reference;
      signal += reference * reference;
      noise += error * error;
    }
    if (signal == 0.0) continue;
    best = std::max(best, 10.0 * std::log10(signal / std::max(noise, 1e-9)));
  }
  return best;
}

// The signal-to-noise ratio in dB of the magnitude spectra of Hann-windowed
// blocks of `block` samples, from `skip` on: a measure for codecs that keep
// the spectrum but not the waveform's phase.
inline double SpectralSnrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded, int block,
                            int skip) {
  const double pi = 3.14159265358979323846;
  double signal = 0.0;
  double noise = 0.0;
  const size_t length = std::min(original.size(), decoded.size());
  for (size_t start = static_cast<size_t>(skip); start + static_cast<size_t>(block) <= length;
       start += static_cast<size_t>(block)) {
    for (int bin = 1; bin < block / 2; ++bin) {
      double re[2] = {0.0, 0.0};
      double im[2] = {0.0, 0.0};
      for (int i = 0; i < block; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * i / block);
        const double angle = 2.0 * pi * bin * i / block;
        const double a = original[start + static_cast<size_t>(i)] * window;
        const double b = decoded[start + static_cast<size_t>(i)] * window;
        re[0] += a * std::cos(angle);
        im[0] -= a * std::sin(angle);
        re[1] += b * std::cos(angle);
        im[1] -= b * std::sin(angle);
      }
      const double want = std::hypot(re[0], im[0]);
      const double got = std::hypot(re[1], im[1]);
      signal += want * want;
      noise += (got - want) * (got - want);
    }
  }
  return signal > 0.0 ? 10.0 * std::log10(signal / std::max(noise, 1e-9)) : -100.0;
}

// The root mean square of samples [begin, end).
inline double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  end = std::min(end, samples.size());
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

}  // namespace voice_test
