/*
 * Measures each frame against the period start kept from the call before and sleeps the
 * difference. Clock and sleep are passed in and must both count microseconds.
 */
#include "world/world_link/frame_pacer.h"

#include <utility>

#include "network/server/server_config.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

uint64_t MonotonicMicroseconds() {
  return static_cast<uint64_t>(platform::PerformanceCounter() /
                               (platform::kPerformanceFrequency / 1000000));
}

}  // namespace

FramePacer::FramePacer() : FramePacer(&MonotonicMicroseconds, &platform::SleepMicroseconds) {}

// The first period starts here, so clock_ must be declared before periodStart_.
FramePacer::FramePacer(Clock clock, Sleep sleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)), periodStart_(clock_()) {}

uint64_t FramePacer::PeriodMicroseconds(int32_t maxFps) {
  const int32_t limit = ClampMaxFps(maxFps);
  if (limit == 0) return 0;
  return 1000000u / static_cast<uint64_t>(limit);
}

void FramePacer::EndFrame(int32_t maxFps) {
  const uint64_t period = PeriodMicroseconds(maxFps);
  const uint64_t now = clock_();
  const uint64_t elapsed = now - periodStart_;
  // At 50 frames per second the period is 20000; a frame of 12000 sleeps 8000.
  if (period != 0 && elapsed < period) {
    sleep_(period - elapsed);
    // The clock after the sleep: a sleep that overran shortens no later
    // frame.
    periodStart_ = clock_();
    return;
  }
  periodStart_ = now;
}
