/*
 * Tests the value noise in layers: IntegerNoise against fixed numbers, SmoothNoise against
 * IntegerNoise, and FractalNoise and FlickerFactor against SmoothNoise. A fault in a lower layer
 * can therefore pass unseen in the tests above it, and only the fixed numbers tie the whole to
 * known results.
 */
#include "core/noise/value_noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(IntegerNoise, KnownValuesAndRange) {
  // From a separate transcription with explicit 32-bit wrapping.
  const struct {
    int32_t i;
    double value;
  } cases[] = {{0, -0.2817909838631749},
               {1, -0.30046474281698465},
               {-1, -0.2817909838631749},
               {1000, 0.6042823446914554},
               {-123456, 0.359222206287086}};
  for (const auto& c : cases) EXPECT_NEAR(IntegerNoise(c.i), c.value, 1e-6) << c.i;
  for (int32_t i = -100000; i < 100000; i += 13) {
    const float value = IntegerNoise(i);
    ASSERT_GE(value, -1.0f) << i;
    ASSERT_LE(value, 1.0f) << i;
  }
}

TEST(SmoothNoise, PassesThroughTheIntegersAndBlendsSmoothly) {
  for (int i = -50; i < 50; ++i) {
    const float t = static_cast<float>(i);
    EXPECT_EQ(SmoothNoise(t), IntegerNoise(i)) << i;
    // Halfway the smoothstep weight is one half.
    EXPECT_NEAR(SmoothNoise(t + 0.5f), 0.5f * (IntegerNoise(i) + IntegerNoise(i + 1)), 1e-6f) << i;
    // Smoothstep has flattened out here: its weight at 0.999 is about 0.999997, whereas a linear
    // blend could miss the next integer's value by up to 0.002.
    EXPECT_NEAR(SmoothNoise(t + 0.999f), IntegerNoise(i + 1), 1e-4f) << i;
  }
}

TEST(FractalNoise, SumsOctavesOfDoublingFrequency) {
  for (const float t : {-3.7f, 0.0f, 0.3f, 12.25f}) {
    // No octaves means an empty sum, hence exactly zero.
    EXPECT_EQ(FractalNoise(t, 0, 0.5f), 0.0f);
    EXPECT_EQ(FractalNoise(t, 1, 0.5f), SmoothNoise(t));
    EXPECT_NEAR(FractalNoise(t, 3, 0.5f),
                SmoothNoise(t) + 0.5f * SmoothNoise(2 * t) + 0.25f * SmoothNoise(4 * t), 1e-6f);
  }
}

TEST(Flicker, DimsByUpToTheAmplitude) {
  const FlickerNoise steady{0.5f, 3, 0.5f, 0.0f};
  // With a last field of zero nothing is dimmed, whatever the noise says.
  EXPECT_EQ(FlickerFactor(steady, 10.0f), 1.0f);

  const FlickerNoise flicker{0.5f, 1, 0.5f, 0.8f};
  for (int step = 0; step < 1000; ++step) {
    const float time = step * 0.037f;
    const float factor = FlickerFactor(flicker, time);
    ASSERT_GE(factor, 1.0f - 0.8f - 1e-6f);
    ASSERT_LE(factor, 1.0f + 1e-6f);
    // Noise from -1 to 1 is mapped to 0 to 1 and scaled by 0.8: noise -1 leaves the factor at 1,
    // and noise 1 lowers it to 0.2.
    EXPECT_NEAR(factor, 1.0f - (SmoothNoise(time + 0.5f) + 1.0f) * 0.5f * 0.8f, 1e-6f);
  }
}

}  // namespace
