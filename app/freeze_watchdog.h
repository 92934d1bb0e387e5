#pragma once
// The freeze watchdog: a thread that watches the main thread. The server loop
// re-arms it every frame and long operations widen its time limit; when no
// sign of life arrives for long enough and forced crashes are switched on
// ("freezecheck"), it crashes the process so that a hung server leaves a crash
// report. The same object decides whether the process counts as running under
// a debugger.

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Thread;
}

// The watchdog's switches found on the command line.
struct FreezeCheckSwitches {
  bool noFreezeCheck = false;
  bool freezeCheck = false;
  bool hideDebugger = false;
  bool forceDebugger = false;
};

// Reads the switches from the arguments (without the program name). A switch
// is a whole argument: '-', '/' or '+' and the name in any letter case.
FreezeCheckSwitches ReadFreezeCheckSwitches(const std::vector<std::string>& arguments);

struct FreezeCheckSettings {
  bool debuggerAttached = false;
  // Whether the watchdog thread runs at all.
  bool enabled = true;
  // Whether the watchdog may crash the process.
  bool forceCrash = false;
};

// "hidedebugger" clears a detected debugger, else "forcedebugger" sets it; a
// debugger turns the watchdog off. Then "nofreezecheck" turns it off, else
// "freezecheck" turns it on with forced crashes, even under a debugger.
FreezeCheckSettings DecideFreezeCheck(bool debuggerDetected, const FreezeCheckSwitches& switches);

struct FreezeCheckTimings {
  // No forced crash before this much silence, whatever the timeout.
  int32_t minimumFreezeMs = 300'000;
  // The longest stretch of one pass of the watchdog.
  uint32_t passLimitMs = 10'000;
  // The longest single wait for a sign of life.
  uint32_t waitSliceMs = 2'000;
};

class FreezeCheck {
 public:
  // What a forced crash does; by default the process aborts.
  using CrashAction = std::function<void()>;

  explicit FreezeCheck(const FreezeCheckSettings& settings, const FreezeCheckTimings& timings = {},
                       CrashAction crash = {});
  // Stops the watchdog thread and waits for it.
  ~FreezeCheck();
  FreezeCheck(const FreezeCheck&) = delete;
  FreezeCheck& operator=(const FreezeCheck&) = delete;

  bool DebuggerAttached() const { return settings_.debuggerAttached; }
  bool Enabled() const { return settings_.enabled; }
  bool ForceCrash() const { return settings_.forceCrash; }
  bool Running() const;
  // Ends the watchdog thread and waits for it; the watchdog then stays
  // silent for good.
  void Stop();

  // The four calls do nothing while the watchdog is not running.
  // Sets the time without a sign of life (milliseconds) that counts as a
  // freeze; the call itself is a sign of life.
  void SetTimeout(int32_t milliseconds);
  void Alive();
  // Forced crashes happen only while the enable count is zero or more; it
  // starts at 0 and start-up lowers it until the server runs.
  void Enable();
  void Disable();
  // Keeps the watchdog from firing while a crash report is written. Safe
  // inside a signal handler: it neither locks nor counts as a sign of life.
  void HoldOffForCrashReport() { timeout_.store(INT32_MAX); }
  int32_t EnableCount() const { return enableCount_.load(); }
  // The timeout last set; -1 before the first.
  int32_t Timeout() const { return timeout_.load(); }

 private:
  class Watch;
  void ThreadBody();

  const FreezeCheckSettings settings_;
  const FreezeCheckTimings timings_;
  const CrashAction crash_;
  std::atomic<int32_t> timeout_{-1};
  std::atomic<int32_t> enableCount_{0};
  std::unique_ptr<Watch> watch_;
};

// The process's own watchdog, made on first use from the process's arguments
// and its tracer.
FreezeCheck& ProcessFreezeCheck();
// The watchdog the application arms and lowers: the installed one, else the
// process's own.
FreezeCheck& TheFreezeCheck();
// Installs a watchdog (null: the process's own) and returns the one
// installed before (null when it was the process's own).
FreezeCheck* InstallFreezeCheck(FreezeCheck* check);
