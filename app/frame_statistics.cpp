/*
 * Keeps pass durations in a ring of 64 slots: a new value overwrites the oldest, averages read
 * back from the newest end, and slots not yet written count as zero.
 */
#include "app/frame_statistics.h"

#include <algorithm>

void FrameStatistics::Record(int32_t microseconds) {
  values_[next_] = microseconds;
  next_ = (next_ + 1) % kFrames;
}

void FrameStatistics::RecordMilliseconds(double milliseconds) {
  // The upper bound stays below INT32_MAX, so 3,000,000 ms is stored as 2,000,000,000 instead of
  // overflowing the cast.
  const double microseconds = std::clamp(milliseconds * 1000.0, 0.0, 2.0e9);
  Record(static_cast<int32_t>(microseconds));
}

float FrameStatistics::AverageOfLastFrames(size_t n) const {
  n = std::min(n, kFrames);
  if (n == 0) return 0.0f;
  int64_t sum = 0;
  for (size_t k = kFrames - n; k < kFrames; ++k) sum += At(k);
  return static_cast<float>(sum) / static_cast<float>(n);
}

FrameStatistics& TheFrameStatistics() {
  static FrameStatistics statistics;
  return statistics;
}
