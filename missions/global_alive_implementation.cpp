#include "missions/global_alive_implementation.h"

#include <algorithm>
#include <utility>

#include "app/freeze_watchdog.h"
#include "core/clock.h"

namespace {

uint32_t ProgramClockMs() {
  // Wrapping to 32 bits is harmless: only unsigned differences are taken.
  return static_cast<uint32_t>(static_cast<uint64_t>(GetPerformanceTime(1000.0)));
}

}  // namespace

GlobalAliveImplementation::GlobalAliveImplementation()
    : GlobalAliveImplementation(&ProgramClockMs, [] { TheFreezeCheck().Alive(); }) {}

GlobalAliveImplementation::GlobalAliveImplementation(Clock clock, WatchdogSignal watchdog)
    : clock_(std::move(clock)), watchdog_(std::move(watchdog)) {}

void GlobalAliveImplementation::Alive() {
  const uint32_t now = clock_();
  if (!started_.exchange(true, std::memory_order_acq_rel)) {
    lastRun_.store(now, std::memory_order_release);
    return;
  }
  uint32_t last = lastRun_.load(std::memory_order_acquire);
  if (static_cast<uint32_t>(now - last) < kMinimumTickIntervalMs) return;
  // Only the caller that moves the time on runs this turn's callbacks.
  if (!lastRun_.compare_exchange_strong(last, now, std::memory_order_acq_rel)) return;

  // A callback may add or remove callbacks, so the turn runs over a copy.
  std::vector<GlobalAliveCallback> turn;
  {
    std::lock_guard lock(mutex_);
    turn = callbacks_;
  }
  for (const GlobalAliveCallback callback : turn) callback();
  if (watchdog_) watchdog_();
}

void GlobalAliveImplementation::Register(GlobalAliveCallback callback) {
  if (callback == nullptr) return;
  std::lock_guard lock(mutex_);
  if (std::find(callbacks_.begin(), callbacks_.end(), callback) == callbacks_.end()) {
    callbacks_.push_back(callback);
  }
}

void GlobalAliveImplementation::Unregister(GlobalAliveCallback callback) {
  std::lock_guard lock(mutex_);
  std::erase(callbacks_, callback);
}

GlobalAliveImplementation& InstallServerGlobalAlive() {
  static GlobalAliveImplementation alive;
  static const bool installed = [] {
    SetGlobalAlive(&alive);
    return true;
  }();
  static_cast<void>(installed);
  return alive;
}
