#include "world/world_link/frame_pacer.h"

#include <chrono>
#include <thread>
#include <utility>

#include "network/server/server_config.h"

namespace {

uint64_t SteadyMicroseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void SleepMicroseconds(uint64_t microseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

}  // namespace

FramePacer::FramePacer() : FramePacer(&SteadyMicroseconds, &SleepMicroseconds) {}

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
  if (period != 0 && elapsed < period) {
    sleep_(period - elapsed);
    // The clock after the sleep: a sleep that overran shortens no later
    // frame.
    periodStart_ = clock_();
    return;
  }
  periodStart_ = now;
}
