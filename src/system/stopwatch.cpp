/*
 * Times nested sections by pushing a start tick and subtracting it from the current tick on the
 * matching pop, so pushes and pops must pair up on the same thread. The stacks are per thread, but
 * the tick source is shared by all threads.
 */
#include "src/system/stopwatch.h"

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace zrn {
namespace {

struct StopwatchStack {
  int depth = 0;
  int64_t starts[kStopwatchDepth] = {};
};

thread_local StopwatchStack stopwatches;
std::atomic<TickSource> tickSource{&platform::PerformanceCounter};

// From 1601-01-01 to 1970-01-01 in 100-ns intervals.
constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

}  // namespace

void SetStopwatchTickSource(TickSource source) {
  tickSource.store(source != nullptr ? source : &platform::PerformanceCounter);
}

void PushTimer() {
  // At depth 32 the array is full; a further push stores nothing and leaves the depth unchanged.
  if (stopwatches.depth >= kStopwatchDepth) return;
  stopwatches.starts[stopwatches.depth++] = tickSource.load(std::memory_order_relaxed)();
}

int64_t PopTimerTicks(bool excludeFromParent) {
  if (stopwatches.depth == 0) return 0;
  const int64_t elapsed =
      tickSource.load(std::memory_order_relaxed)() - stopwatches.starts[--stopwatches.depth];
  if (excludeFromParent && stopwatches.depth > 0) {
    // Moving the parent's start forward hides the child's time: with a parent started at 100 and a
    // child running from 130 to 150, the start becomes 120, and a pop at 200 gives 80.
    stopwatches.starts[stopwatches.depth - 1] += elapsed;
  }
  return elapsed;
}

double PopTimerSeconds(double multiplier, bool excludeFromParent) {
  const int64_t ticks = PopTimerTicks(excludeFromParent);
  return static_cast<double>(ticks) / static_cast<double>(platform::PerformanceFrequency()) *
         multiplier;
}

int StopwatchDepth() {
  return stopwatches.depth;
}

uint64_t GetFileTimeNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto intervals =
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
  return kFileTimeOfUnixEpoch + static_cast<uint64_t>(intervals);
}

}  // namespace zrn
