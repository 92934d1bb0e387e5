/*
 * Does the sample arithmetic of the balance, quantising and noise effects. The balance turns a
 * parameter block into target gains when it arrives and glides towards them buffer by buffer, the
 * noise effect reads its block again for each buffer, and the quantiser ignores its own. Gains and
 * the noise position carry over from one buffer to the next.
 */
#include "sound/effects/effect_processors.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/random/random_generator.h"

namespace Sound {

namespace {

// Copying avoids reading a T through a byte pointer that need not be aligned for it.
template <typename T>
T ReadBlock(const uint8_t* block) {
  T value;
  std::memcpy(&value, block, sizeof(T));
  return value;
}

constexpr float kOneParameter = 1.0f;

}  // namespace

Stereo3DProcessor::Stereo3DProcessor(const Stereo3DEffectPars& initial)
    : EffectProcessorBase(&initial, sizeof(initial)) {}

void Stereo3DProcessor::OnSetParameters(const uint8_t* block) {
  const Stereo3DEffectPars pars = ReadBlock<Stereo3DEffectPars>(block);
  Vector3 v = pars.v;
  const float squared = v.SquaredSize();
  if (squared > FLT_MIN) v = v * (1.0f / std::sqrt(squared));
  // The factor is ln(10)/20, so 20 dB multiplies s by 10. The default p and q have the cross
  // product (-1, 0, 0); with v = (2, 0, 0) at 0 dB, s is -1, left 0 and right 2. A zero v gives s
  // = 0 and both targets 1.
  const float gain = std::exp(pars.gainDb * 0.11512925464970228f);
  const float s = gain * pars.p.Cross(pars.q).Dot(v);
  targetLeft_ = 1.0f + s;
  targetRight_ = 1.0f - s;
  waiting_ = false;
}

void Stereo3DProcessor::DoProcess(const uint8_t*, float* samples, uint32_t frames,
                                  uint32_t channels) {
  if (channels != 2 || waiting_) return;
  const float rate = static_cast<float>(SampleRate());
  // 480 frames at 48000 Hz give k = 0.1, so the gains, which start at 0, go a tenth of the
  // remaining way per buffer: 0.1, then 0.19 towards a target of 1.
  const float k = rate > 0.0f ? static_cast<float>(frames) / (0.1f * rate) : 1.0f;
  currentLeft_ += (targetLeft_ - currentLeft_) * k;
  currentRight_ += (targetRight_ - currentRight_) * k;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    samples[2 * frame] *= currentLeft_;
    samples[2 * frame + 1] *= currentRight_;
  }
}

Discretizer256Processor::Discretizer256Processor()
    : EffectProcessorBase(&kOneParameter, sizeof(float)) {
  // Its parameters carry nothing: the table is the same from the start.
  FillTable();
}

void Discretizer256Processor::FillTable() {
  for (size_t i = 0; i < table_.size(); ++i) table_[i] = static_cast<float>(i) / 256.0f;
}

void Discretizer256Processor::OnSetParameters(const uint8_t*) {
  FillTable();
}

void Discretizer256Processor::DoProcess(const uint8_t*, float* samples, uint32_t frames,
                                        uint32_t channels) {
  const size_t count = static_cast<size_t>(frames) * channels;
  for (size_t i = 0; i < count; ++i) {
    const float x = samples[i];
    // 0.5 becomes 63.5, rounds to 64 and comes out as 0.25; 1.0 and anything louder ends at entry
    // 127, about 0.496.
    const long rounded = std::lround(std::fabs(x) * 127.0f);
    const float magnitude = table_[static_cast<size_t>(std::clamp(rounded, 0l, 127l))];
    samples[i] = std::signbit(x) ? -magnitude : magnitude;
  }
}

GaussianNoiseProcessor::GaussianNoiseProcessor(const GaussianNoisePars& initial)
    : EffectProcessorBase(&initial, sizeof(initial)) {
  NoiseTable();
}

const std::array<float, GaussianNoiseProcessor::kNoiseTableSize>&
GaussianNoiseProcessor::NoiseTable() {
  static const std::array<float, kNoiseTableSize> table = [] {
    std::array<float, kNoiseTableSize> values{};
    constexpr float kK = 10923.0f;
    for (float& value : values) {
      const float r1 = RandomFloat();
      const float r2 = RandomFloat();
      const float r3 = RandomFloat();
      // A sum of 0 gives about -1, 1.5 about 0 and 3 about 1.
      value = (2.0f * kK * (r1 + r2 + r3) - 3.0f * (kK - 1.0f)) * 3.0518509e-5f;
    }
    return values;
  }();
  return table;
}

void GaussianNoiseProcessor::DoProcess(const uint8_t* block, float* samples, uint32_t frames,
                                       uint32_t channels) {
  const float q = ReadBlock<GaussianNoisePars>(block).quality;
  // Quality 1 gives a = 1 and b = 0.02, so a little noise stays; 0.5 gives 0.625 and 0.12; 0 gives
  // 0 and 0.42.
  const float a = std::min(1.25f * q, 1.0f);
  const double rest = 1.0 - static_cast<double>(q);
  const float b = static_cast<float>(0.4 * rest * rest + 0.02);
  const std::array<float, kNoiseTableSize>& noise = NoiseTable();
  const size_t count = static_cast<size_t>(frames) * channels;
  for (size_t i = 0; i < count; ++i) {
    samples[i] = b * noise[index_ % kNoiseTableSize] + a * samples[i];
    ++index_;
  }
}

}  // namespace Sound
