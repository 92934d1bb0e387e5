#pragma once
// Separable Gaussian blur kernels of the post-process effects: built from a
// standard deviation with a fixed number of taps or with as many as stay
// above a relative threshold, normalised one of three ways, and reducible
// to a shorter list of offsets and weights for bilinear texture fetches.

#include <cstdint>
#include <vector>

namespace zrn {

enum GaussNormalisation : int32_t {
  kGaussNoNormalisation = 0,
  kGaussDivideByPeak = 1,  // by the first half-weight
  kGaussDivideBySum = 2,   // any other value does the same
};

struct GaussKernel {
  std::vector<float> taps;
  uint32_t tapCount = 0;
  float centre = 0.0f;
  float sigma = 0.0f;
  int32_t mode = kGaussNoNormalisation;
  std::vector<float> linearOffsets;
  std::vector<float> linearWeights;
  uint32_t linearCount = 0;
};

// Writes count weights of the normal density at i - centre; stops early
// at the first weight below threshold times the first one and answers how
// many count (0 for count 0).
uint32_t ComputeGaussianWeights(float* out, uint32_t count, float threshold, float centre,
                                float sigma);
// Mirrors the half-weights about the centre into count taps and normalises.
void SetKernelTaps(GaussKernel& kernel, const float* halfWeights, uint32_t count, float centre,
                   float sigma, int32_t mode);
void BuildGaussianKernel(GaussKernel& kernel, uint32_t count, float centre, float sigma,
                         int32_t mode);
// 2n - 1 taps, n the weights above the threshold among maximumTaps / 2.
void BuildGaussianKernelByThreshold(GaussKernel& kernel, float threshold, uint32_t maximumTaps,
                                    float centre, float sigma, int32_t mode);
// Pairs adjacent taps into one fetch each, symmetric about the middle.
void BuildLinearSampling(GaussKernel& kernel);

}  // namespace zrn
