#pragma once
// The sound engine's own effects: a smoothed left/right balance that places
// a stereo submix, and the quantising and noise effects that make a radio
// voice sound degraded. Each works on float samples in place.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"
#include "sound/effects/effect_processor.h"

namespace Sound {

// Ten floats: P, Q and V, then the gain in dB. The balance follows
// (P x Q) . normalize(V), scaled by the gain.
struct Stereo3DEffectPars {
  Vector3 p{0.0f, 0.0f, 1.0f};
  // Any finite value is neutral while V is zero.
  Vector3 q{0.0f, 1.0f, 0.0f};
  Vector3 v{0.0f, 0.0f, 0.0f};
  float gainDb = 0.0f;
};
static_assert(sizeof(Stereo3DEffectPars) == 40);

// The quality of a radio link: 1 clear, 0 nothing but noise.
struct GaussianNoisePars {
  float quality = 1.0f;
};

class Stereo3DProcessor final : public EffectProcessorBase {
 public:
  explicit Stereo3DProcessor(const Stereo3DEffectPars& initial);

  float CurrentLeft() const { return currentLeft_; }
  float CurrentRight() const { return currentRight_; }

 private:
  void OnSetParameters(const uint8_t* block) override;
  void DoProcess(const uint8_t* block, float* samples, uint32_t frames, uint32_t channels) override;

  bool waiting_ = true;
  float currentLeft_ = 0.0f;
  float currentRight_ = 0.0f;
  float targetLeft_ = 0.0f;
  float targetRight_ = 0.0f;
};

// Magnitudes rounded to multiples of 1/256 up to 127/256. Its one float
// parameter is carried but not read.
class Discretizer256Processor final : public EffectProcessorBase {
 public:
  Discretizer256Processor();

 private:
  void OnSetParameters(const uint8_t* block) override;
  void DoProcess(const uint8_t* block, float* samples, uint32_t frames, uint32_t channels) override;
  void FillTable();

  std::array<float, 128> table_{};
};

class GaussianNoiseProcessor final : public EffectProcessorBase {
 public:
  static constexpr uint32_t kNoiseTableSize = 16384;

  // The first one made builds the process's noise table from the program's
  // random generator, on the thread that makes effects.
  explicit GaussianNoiseProcessor(const GaussianNoisePars& initial = {});

  static const std::array<float, kNoiseTableSize>& NoiseTable();

 private:
  void DoProcess(const uint8_t* block, float* samples, uint32_t frames, uint32_t channels) override;

  uint32_t index_ = 0;
};

}  // namespace Sound
