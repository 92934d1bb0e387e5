/*
 * Tests one-sided Gaussian weights, the symmetric kernels mirrored from them, and the reduced form
 * that merges neighbouring taps into linear fetches. BuildLinearSampling works from the taps
 * already in the GaussKernel, so it has to follow a build. The reduced form is compared with the
 * full convolution over a random signal.
 */
#include "src/system/gauss_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace zrn {
namespace {

float Sum(const std::vector<float>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0f);
}

void ExpectSymmetric(const GaussKernel& kernel) {
  for (uint32_t i = 0; i < kernel.tapCount; ++i)
    EXPECT_FLOAT_EQ(kernel.taps[i], kernel.taps[kernel.tapCount - 1 - i]) << i;
}

TEST(GaussianWeights, ThresholdDecidesTheCount) {
  float out[8];
  EXPECT_EQ(ComputeGaussianWeights(out, 8, 0.0f, 0.0f, 2.0f), 8u);
  // For this width the exponential is 1 at i = 0 and 0.88 at i = 1, so a threshold of 1 leaves one
  // weight.
  EXPECT_EQ(ComputeGaussianWeights(out, 8, 1.0f, 0.0f, 2.0f), 1u);
  // exp(-i^2 / 2) against 0.1: i = 2 gives 0.135, i = 3 gives 0.011.
  EXPECT_EQ(ComputeGaussianWeights(out, 8, 0.1f, 0.0f, 1.0f), 3u);
  // The stored weight includes the factor 0.399, which the threshold ignores: with it, i = 2 would
  // be 0.054 and fall below 0.1.
  EXPECT_NEAR(out[0], 1.0f / std::sqrt(2.0f * 3.14159265f), 1e-6f);
  EXPECT_EQ(ComputeGaussianWeights(out, 0, 0.0f, 0.0f, 1.0f), 0u);
}

TEST(GaussianKernels, NormalisationsAndSymmetry) {
  for (const uint32_t taps : {3u, 5u, 9u, 15u}) {
    GaussKernel kernel;
    BuildGaussianKernel(kernel, taps, 0.0f, 1.5f, kGaussDivideBySum);
    ASSERT_EQ(kernel.tapCount, taps);
    EXPECT_NEAR(Sum(kernel.taps), 1.0f, 1e-6f);
    ExpectSymmetric(kernel);
    EXPECT_EQ(std::max_element(kernel.taps.begin(), kernel.taps.end()) - kernel.taps.begin(),
              taps / 2);

    BuildGaussianKernel(kernel, taps, 0.0f, 1.5f, kGaussDivideByPeak);
    EXPECT_FLOAT_EQ(kernel.taps[taps / 2], 1.0f);
    ExpectSymmetric(kernel);

    BuildGaussianKernel(kernel, taps, 0.0f, 1.5f, kGaussNoNormalisation);
    EXPECT_NEAR(kernel.taps[taps / 2], 1.0f / std::sqrt(2.0f * 3.14159265f * 2.25f), 1e-6f);
  }
}

TEST(GaussianKernels, ThresholdModeKeepsTheTapsAboveIt) {
  GaussKernel kernel;
  BuildGaussianKernelByThreshold(kernel, 0.1f, 31, 0.0f, 1.0f, kGaussDivideBySum);
  EXPECT_EQ(kernel.tapCount, 5u);  // 3 half-weights mirrored
  EXPECT_NEAR(Sum(kernel.taps), 1.0f, 1e-6f);
  ExpectSymmetric(kernel);
  // The cap of 1 wins over the threshold, and the lone centre tap normalises to 1.
  BuildGaussianKernelByThreshold(kernel, 0.1f, 1, 0.0f, 1.0f, kGaussDivideBySum);
  EXPECT_EQ(kernel.tapCount, 1u);
  EXPECT_FLOAT_EQ(kernel.taps[0], 1.0f);
}

// The signal between its samples, as a bilinear fetch sees it.
float Fetch(const std::vector<float>& signal, float position) {
  // The position must not be negative and needs a sample after its floor, since signal[i + 1] is
  // read even when the fraction is 0.
  const float base = std::floor(position);
  const float fraction = position - base;
  const auto i = static_cast<size_t>(base);
  return signal[i] * (1.0f - fraction) + signal[i + 1] * fraction;
}

TEST(GaussianKernels, LinearSamplingReproducesTheFullKernel) {
  std::mt19937 random(52);
  std::vector<float> signal(64);
  for (float& sample : signal) sample = std::uniform_real_distribution<float>(-1, 1)(random);
  for (const uint32_t taps : {3u, 5u, 7u, 9u, 11u, 13u, 21u}) {
    GaussKernel kernel;
    BuildGaussianKernel(kernel, taps, 0.0f, 2.0f, kGaussDivideBySum);
    BuildLinearSampling(kernel);
    // The tap count is odd, so one tap stands alone and the others pair up: 21 taps need 11
    // fetches. Neighbouring weights a and b become one fetch of weight a + b, placed b / (a + b)
    // of the way between them.
    ASSERT_EQ(kernel.linearCount, taps / 2 + 1);
    EXPECT_NEAR(Sum(kernel.linearWeights), 1.0f, 1e-5f);
    // The widest kernel reaches 10 samples each way, so the full sum reads indices 10 to 49 of the
    // 64.
    for (uint32_t at = 20; at < 40; ++at) {
      float full = 0.0f;
      for (uint32_t k = 0; k < taps; ++k) full += kernel.taps[k] * signal[at + k - taps / 2];
      float reduced = 0.0f;
      for (uint32_t e = 0; e < kernel.linearCount; ++e)
        reduced += kernel.linearWeights[e] *
                   Fetch(signal, static_cast<float>(at) + kernel.linearOffsets[e]);
      EXPECT_NEAR(reduced, full, 1e-5f) << taps << " taps at " << at;
    }
  }
}

TEST(GaussianKernels, OneTapKernelHasNoLinearLists) {
  GaussKernel kernel;
  // Five taps fill the lists first, so the one-tap build has old entries to clear. linearCount is
  // then 1 while both lists are empty, so it is no index bound for them.
  BuildGaussianKernel(kernel, 5, 0.0f, 1.0f, kGaussDivideBySum);
  BuildLinearSampling(kernel);
  BuildGaussianKernel(kernel, 1, 0.0f, 1.0f, kGaussDivideBySum);
  BuildLinearSampling(kernel);
  EXPECT_EQ(kernel.linearCount, 1u);
  EXPECT_TRUE(kernel.linearOffsets.empty());
  EXPECT_TRUE(kernel.linearWeights.empty());
}

}  // namespace
}  // namespace zrn
