/*
 * Times a fixed load of matrix and point arithmetic and turns the time into a score; separately,
 * derives the thread-dependent settings from a processor count. The two parts share no state.
 */
#include "app/cpu_performance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/jobs/cpu_count.h"
#include "core/math/matrix4.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kRounds = 20;
constexpr int kUntimedRounds = 2;

}  // namespace

int CpuPerformanceScore(int64_t elapsedMilliseconds) {
  // The floor of 1 prevents a division by zero: 1500 ms scores 1000, while 0 ms counts as 1 and
  // scores 1,500,000.
  const double elapsed = static_cast<double>(std::max<int64_t>(elapsedMilliseconds, 1));
  return static_cast<int>(std::lround(1500000.0 / elapsed));
}

int MeasureCpuPerformance() {
  std::vector<Vector3> source(kPoints);
  std::vector<Vector3> destination(kPoints);
  std::chrono::steady_clock::time_point start;
  for (int round = 0; round < kRounds; ++round) {
    // Rounds 0 and 1 run before the clock starts, so cold caches weigh less on the score.
    if (round == kUntimedRounds) start = std::chrono::steady_clock::now();
    std::fill(source.begin(), source.end(), Vector3{0.2f, 0.6f, -0.5f});
    const float i = static_cast<float>(round);
    Matrix4 translation;
    translation.SetTranslation(Vector3{i * 56.23f, 253.2f, -569.3f});
    Matrix4 rotationY;
    rotationY.SetRotationY(i * 1.25f);
    Matrix4 rotationZ;
    rotationZ.SetRotationZ(i * -0.66f);
    for (int point = 0; point < kPoints; ++point) {
      // Composed anew for every point: the composition is part of the work
      // measured.
      const Matrix4 transform = translation * (rotationY * rotationZ);
      destination[point] = transform.TransformPoint(source[point]);
    }
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Keeps the work from being optimised away.
  volatile float sink = destination[kPoints - 1].x;
  (void)sink;
  return CpuPerformanceScore(elapsed.count());
}

int ClampProcessorCountOption(int value) {
  // Zero must skip the clamp, which would turn it into 1; a negative value does become 1.
  if (value == 0) return 0;
  return std::clamp(value, 1, kMaxCpuCount);
}

void ApplyProcessorCount(ProcessorSettings& settings, int processorCount) {
  // An operator's choice of drawing mode is kept; the worker mode is recomputed either way.
  if (!settings.explicitMark) settings.parallelDrawing = true;
  settings.workerMode = processorCount < 2 ? 1 : 2;
}

ProcessorSettings& TheProcessorSettings() {
  static ProcessorSettings settings;
  return settings;
}
