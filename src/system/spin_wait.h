#pragma once

// A short wait without sleeping, for what another thread is about to do:
// a job is often done sooner than a sleep and a wake-up take.

#include <atomic>
#include <cstdint>

#include "platform/clock.h"
#include "platform/thread.h"

namespace zrn {

// How long a waiter keeps looking, in ticks of 100 ns, before it sleeps or
// gives up: about as long as falling asleep and being woken cost together
// (a system call on each side and the delay before the sleeper runs again).
constexpr int64_t kSpinWaitTicks = 200;

// Whether a waiter offers its processor between rounds of looks: on a busy
// machine the thread it waits for may need that very processor. Only a
// wait for others that are leaving at once keeps it.
enum class SpinOffer { kYield, kKeep };

// Looks until the condition holds or the time runs out; true when it held.
// The wait goes on for as long as the progress reading (a number the
// awaited threads keep changing) keeps moving. No pause instruction between
// the looks: under a hypervisor a loop of them can hand the processor away
// for longer than the wait. The clock is read, the progress looked at and
// the processor offered only every few dozen looks.
template <typename Condition, typename Progress>
bool SpinUntilProgress(Condition condition, Progress progress, SpinOffer offer = SpinOffer::kYield) {
  constexpr int kLooksBetweenClockReads = 64;
  uint32_t seen = progress();
  int64_t deadline = platform::PerformanceCounter() + kSpinWaitTicks;
  for (;;) {
    for (int look = 0; look < kLooksBetweenClockReads; ++look) {
      if (condition()) return true;
    }
    if (offer == SpinOffer::kYield) platform::YieldThread();
    const int64_t now = platform::PerformanceCounter();
    const uint32_t current = progress();
    if (current != seen) {
      seen = current;
      deadline = now + kSpinWaitTicks;
      continue;
    }
    if (now >= deadline) return condition();
  }
}

// The same with a progress counter, or none.
template <typename Condition>
bool SpinUntil(Condition condition, const std::atomic<uint32_t>* progress, SpinOffer offer = SpinOffer::kYield) {
  return SpinUntilProgress(
      condition, [progress] { return progress != nullptr ? progress->load(std::memory_order_relaxed) : 0u; }, offer);
}

}  // namespace zrn
