/*
 * Hashes integers into repeatable pseudo-random values, blends neighbouring ones into a smooth
 * curve, sums octaves of that curve and turns the sum into an intensity.
 */
#include "core/noise/value_noise.h"

#include <cmath>

float IntegerNoise(int32_t i) {
  // Wrapping arithmetic on the word, the shift arithmetic.
  const uint32_t x = static_cast<uint32_t>(i ^ (i >> 13));
  const uint32_t bits = (x * (x * x * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
  return static_cast<float>(1.0 - static_cast<double>(bits) * 0x1p-30);
}

float SmoothNoise(float t) {
  const float cell = std::floor(t);
  const float f = t - cell;
  // The weight 3f² - 2f³ has zero slope at both ends, so cells join without a kink; f = 0.25 gives
  // g = 0.15625.
  const float g = f * f * (3.0f - 2.0f * f);
  // Cells beyond the 32-bit range wrap; the noise only needs to be repeatable.
  const auto i = static_cast<int32_t>(static_cast<uint32_t>(std::llrint(cell)));
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(i) + 1u);
  return IntegerNoise(next) * g + IntegerNoise(i) * (1.0f - g);
}

float FractalNoise(float t, int octaves, float persistence) {
  // The weights are not normalised: three octaves at persistence 0.5 can reach 1.75 in size. Zero
  // octaves give 0.
  float sum = 0.0f;
  float frequency = 1.0f;
  float weight = 1.0f;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += SmoothNoise(frequency * t) * weight;
    frequency *= 2.0f;
    weight *= persistence;
  }
  return sum;
}

float FlickerFactor(const FlickerNoise& flicker, float timeSeconds) {
  const float noise =
      FractalNoise(timeSeconds + flicker.offset, flicker.octaves, flicker.persistence);
  return 1.0f - (noise + 1.0f) * 0.5f * flicker.amplitude;
}
