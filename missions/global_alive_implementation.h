#pragma once
// The keep-alive object of the dedicated server: long operations tick it from
// their inner loops as often as they like; at most once every 20 ms it runs
// the registered callbacks (the network manager's and the file server's
// steps) in the order they were added and then tells the freeze watchdog that
// the main thread is alive.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/global_alive.h"

class GlobalAliveImplementation : public GlobalAliveInterface {
 public:
  // Milliseconds of a monotonic clock; only differences are used, so the
  // count may wrap.
  using Clock = std::function<uint32_t()>;
  using WatchdogSignal = std::function<void()>;

  static constexpr uint32_t kMinimumTickIntervalMs = 20;

  // By default the clock is the program clock and the signal re-arms the
  // installed freeze watchdog.
  GlobalAliveImplementation();
  GlobalAliveImplementation(Clock clock, WatchdogSignal watchdog);

  void Alive() override;
  // Appends the callback unless it is already in the list.
  void Register(GlobalAliveCallback callback) override;
  // Removes the callback when it is in the list.
  void Unregister(GlobalAliveCallback callback) override;

 private:
  const Clock clock_;
  const WatchdogSignal watchdog_;
  // The time of the last tick that ran; the first tick only records it.
  std::atomic<uint32_t> lastRun_{0};
  std::atomic<bool> started_{false};
  // Callbacks are registered from the file server's thread as well.
  std::mutex mutex_;
  std::vector<GlobalAliveCallback> callbacks_;
};

// The process's one keep-alive object, installed as the active one by the
// first call (start-up makes that call before anything registers).
GlobalAliveImplementation& InstallServerGlobalAlive();
