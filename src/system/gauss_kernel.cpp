/*
 * Builds a one-dimensional Gaussian kernel in two steps: half of the curve is sampled from index 0
 * outwards, then mirrored into the full tap list and scaled. Both builders follow that path and
 * differ in how they settle the number of taps. The bilinear reduction reads finished taps, so it
 * runs after a builder, and again after each rebuild, which leaves the linear lists untouched.
 */
#include "src/system/gauss_kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zrn {

uint32_t ComputeGaussianWeights(float* out, uint32_t count, float threshold, float centre,
                                float sigma) {
  if (count == 0) return 0;
  const float d = 2.0f * sigma * sigma;
  const float k = 1.0f / std::sqrt(d) * (1.0f / std::sqrt(std::numbers::pi_v<float>));
  out[0] = std::exp(-(centre * centre) / d) * k;
  for (uint32_t i = 1; i < count; ++i) {
    const float offset = static_cast<float>(i) - centre;
    out[i] = std::exp(-(offset * offset) / d) * k;
    // The ratio is taken to out[0], which is not the curve's peak unless centre is 0. A threshold
    // of 0 never stops the loop, as no ratio is negative.
    if (out[i] / out[0] < threshold) return i;
  }
  return count;
}

void SetKernelTaps(GaussKernel& kernel, const float* halfWeights, uint32_t count, float centre,
                   float sigma, int32_t mode) {
  kernel.centre = centre;
  kernel.sigma = sigma;
  kernel.mode = mode;
  kernel.tapCount = count;
  kernel.taps.assign(count, 0.0f);
  uint32_t at = 0;
  // The index is signed so that it can pass 0 and end the loop. Five taps come out as h2 h1 h0 h1
  // h2.
  for (int64_t i = count / 2; i >= 0 && at < count; --i) kernel.taps[at++] = halfWeights[i];
  for (uint32_t i = count % 2; at < count; ++i) kernel.taps[at++] = halfWeights[i];
  if (mode == kGaussNoNormalisation || count == 0) return;
  float divisor = halfWeights[0];
  if (mode != kGaussDivideByPeak) {
    divisor = 0.0f;
    for (const float tap : kernel.taps) divisor += tap;
  }
  for (float& tap : kernel.taps) tap /= divisor;
}

void BuildGaussianKernel(GaussKernel& kernel, uint32_t count, float centre, float sigma,
                         int32_t mode) {
  std::vector<float> half(count / 2 + 1);
  ComputeGaussianWeights(half.data(), static_cast<uint32_t>(half.size()), 0.0f, centre, sigma);
  SetKernelTaps(kernel, half.data(), count, centre, sigma, mode);
}

void BuildGaussianKernelByThreshold(GaussKernel& kernel, float threshold, uint32_t maximumTaps,
                                    float centre, float sigma, int32_t mode) {
  // At least the centre weight, however few taps are allowed.
  std::vector<float> half(std::max<uint32_t>(maximumTaps / 2, 1));
  const uint32_t n = ComputeGaussianWeights(half.data(), static_cast<uint32_t>(half.size()),
                                            threshold, centre, sigma);
  // The buffer holds at least one weight, so n is at least 1 and 2n - 1 cannot wrap.
  SetKernelTaps(kernel, half.data(), 2 * n - 1, centre, sigma, mode);
}

void BuildLinearSampling(GaussKernel& kernel) {
  const uint32_t b = kernel.tapCount;
  if (b <= 1) {
    kernel.linearOffsets.clear();
    kernel.linearWeights.clear();
    kernel.linearCount = b;
    return;
  }
  const uint32_t half = b / 2;
  const uint32_t e = half + 1;
  std::vector<float> offsets(e, 0.0f);
  std::vector<float> weights(e, 0.0f);
  const uint32_t pairs = (half + 1) / 2;
  for (uint32_t i = 0; i < pairs; ++i) {
    const float first = kernel.taps[2 * i];
    float second = kernel.taps[2 * i + 1];
    // With an odd half the last pair ends on the centre tap, which both
    // mirrored entries share.
    if (i + 1 == pairs && half % 2 == 1) second *= 0.5f;
    const float sum = first + second;
    // The fetch point divides the gap between both taps by weight, measured from the middle tap.
    // Taps 1, 3, 4, 3, 1 give 1 - 3 + 3/4 = -1.25 with weight 4. A pair of zeros skips the
    // division.
    const float offset =
        static_cast<float>(2 * i + 1) - static_cast<float>(e) + (sum != 0.0f ? second / sum : 0.0f);
    weights[i] = weights[half - i] = sum;
    offsets[i] = offset;
    offsets[half - i] = -offset;
  }
  if (half % 2 == 0) {
    weights[half / 2] = kernel.taps[half];
    offsets[half / 2] = 0.0f;
  }
  kernel.linearOffsets = std::move(offsets);
  kernel.linearWeights = std::move(weights);
  kernel.linearCount = e;
}

}  // namespace zrn
