#pragma once
// The durations of the server's last 64 passes, in microseconds, newest
// last: what the game's scripts read as the engine's frame statistics.
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

class FrameStatistics {
 public:
  static constexpr size_t kFrames = 64;

  void Record(int32_t microseconds);
  // A duration in milliseconds, held within the entry's range.
  void RecordMilliseconds(double milliseconds);
  // The sum of the newest n entries (at most 64) divided by n; 0 for n 0.
  float AverageOfLastFrames(size_t n) const;
  // Entry n, 0 the oldest.
  int32_t At(size_t n) const { return values_[(next_ + n) % kFrames]; }

 private:
  std::array<int32_t, kFrames> values_{};
  // Where the next entry goes: the oldest.
  size_t next_ = 0;
};

FrameStatistics& TheFrameStatistics();
