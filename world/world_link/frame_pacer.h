#pragma once
// Paces the World's frames: after a frame the server sleeps out what is
// left of the frame's period under the "maxFps" limit, so that an idle
// server does not run frames back to back on a whole core. A frame that
// took longer than its period is not made up for: the next period starts
// at its end.

#include <cstdint>
#include <functional>

class FramePacer {
 public:
  // A monotonic clock in microseconds and a sleep of that many
  // microseconds; the defaults are the process's.
  using Clock = std::function<uint64_t()>;
  using Sleep = std::function<void(uint64_t microseconds)>;

  FramePacer();
  FramePacer(Clock clock, Sleep sleep);

  // Ends a frame under the limit (frames per second, brought into 10..1000;
  // 0: no limit): sleeps when the frame's period has time left.
  void EndFrame(int32_t maxFps);

  // The period of a limit in microseconds; 0 without a limit.
  static uint64_t PeriodMicroseconds(int32_t maxFps);

 private:
  Clock clock_;
  Sleep sleep_;
  uint64_t periodStart_;
};
