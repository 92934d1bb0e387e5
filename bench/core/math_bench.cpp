// Math, noise and random-number hot paths, with the obvious alternatives.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/scalar.h"
#include "core/noise/gradient_noise.h"
#include "core/random/random_generator.h"

namespace {

std::vector<float> PositiveInputs() {
  std::vector<float> inputs(1024);
  // Inputs run from 0.01 to about 1401.5; the offset keeps the first one off zero, where the
  // inverse root is infinite.
  for (size_t i = 0; i < inputs.size(); ++i) inputs[i] = 0.01f + static_cast<float>(i) * 1.37f;
  return inputs;
}

void BM_FastInvSqrt(benchmark::State& state) {
  const std::vector<float> inputs = PositiveInputs();
  for (auto _ : state) {
    float sum = 0.0f;
    // Summing makes every result count towards a value that is kept, so no call can be dropped, at
    // the price of one addition per input in both variants.
    for (const float x : inputs) sum += FastInvSqrt(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_FastInvSqrt);

void BM_ExactInvSqrt(benchmark::State& state) {
  const std::vector<float> inputs = PositiveInputs();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const float x : inputs) sum += 1.0f / sqrtf(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_ExactInvSqrt);

// A shear, so that the general inverse takes its elimination path.
constexpr Matrix3 kShear{{1.5f, 0.2f, -0.3f, 0.5f, 1.1f, 0.4f, 0.25f, -2.0f, 0.9f}};

void BM_InvertGeneral(benchmark::State& state) {
  // A mutable copy, because DoNotOptimize then makes the compiler assume that source may have
  // changed. Otherwise it could work out the inverse of the constant once and leave the loop
  // empty.
  Matrix3 source = kShear;
  Matrix3 inverse;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    inverse.SetInvertGeneral(source);
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_InvertGeneral);

// Makes the same call as BM_InvertGeneral and differs only in its input, a rotation in place of
// the shear, so the two times show how far the cost depends on the matrix.
void BM_InvertGeneralRotation(benchmark::State& state) {
  Matrix3 source;
  source.SetRotationAxis({1, 2, 3}, 0.7f);
  Matrix3 inverse;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    inverse.SetInvertGeneral(source);
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_InvertGeneralRotation);

void BM_EigenInverse(benchmark::State& state) {
  // Map reads the nine floats by columns, Eigen's default. If m is laid out by rows, source is the
  // transpose, which has the same determinant and is just as invertible, so the timing still
  // compares.
  Eigen::Matrix3f source = Eigen::Map<const Eigen::Matrix3f>(kShear.m);
  Eigen::Matrix3f inverse;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    inverse = source.inverse();
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_EigenInverse);

void BM_Noise3(benchmark::State& state) {
  float x = 0.1f;
  for (auto _ : state) {
    // The point moves on every pass, so the calls do not repeat one input: the first is (0.1,
    // 3.37, 11.8), after which the first two coordinates rise and the third falls.
    benchmark::DoNotOptimize(Noise3(kNoisePermutation, x, x * 0.7f + 3.3f, 11.9f - x));
    x += 0.0137f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Noise3);

void BM_XorShiftStep(benchmark::State& state) {
  // Built once outside the loop, so that only the steps are timed, and with fixed arguments, so
  // that each run starts alike.
  RandomGenerator generator(1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(generator.XorShift());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XorShiftStep);

}  // namespace
