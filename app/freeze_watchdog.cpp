/*
 * Runs a thread that waits for signs of life in short slices, measures the silence between them
 * and calls the crash action once it reaches the limit. Callers reach that thread only through
 * atomics and an auto-reset event, so they take no lock here. Command line switches and the
 * debugger state are reduced to settings before the object is built. When those settings disable
 * the watchdog, no Watch is made and the calls that need one return early.
 */
#include "app/freeze_watchdog.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "app/crash_handler.h"
#include "core/diagnostics.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace {

bool IsSwitch(const std::string& argument, const char* name) {
  if (argument.empty() || (argument[0] != '-' && argument[0] != '/' && argument[0] != '+'))
    return false;
  return strcasecmp(argument.c_str() + 1, name) == 0;
}

}  // namespace

FreezeCheckSwitches ReadFreezeCheckSwitches(const std::vector<std::string>& arguments) {
  FreezeCheckSwitches switches;
  for (const std::string& argument : arguments) {
    switches.noFreezeCheck |= IsSwitch(argument, "nofreezecheck");
    switches.freezeCheck |= IsSwitch(argument, "freezecheck");
    switches.hideDebugger |= IsSwitch(argument, "hidedebugger");
    switches.forceDebugger |= IsSwitch(argument, "forcedebugger");
  }
  return switches;
}

FreezeCheckSettings DecideFreezeCheck(bool debuggerDetected, const FreezeCheckSwitches& switches) {
  FreezeCheckSettings settings;
  settings.debuggerAttached = debuggerDetected;
  if (switches.hideDebugger) {
    settings.debuggerAttached = false;
  } else {
    if (switches.forceDebugger) settings.debuggerAttached = true;
    if (settings.debuggerAttached) settings.enabled = false;
  }
  if (switches.noFreezeCheck) {
    settings.enabled = false;
  } else if (switches.freezeCheck) {
    // This is the one place that allows a forced crash; without the switch an enabled watchdog
    // runs its thread but does not call the crash action.
    settings.enabled = true;
    settings.forceCrash = true;
  }
  return settings;
}

// The running watchdog: its thread and what wakes it.
class FreezeCheck::Watch {
 public:
  platform::Event alive{platform::EventReset::Auto};
  std::atomic<bool> stop{false};
  platform::Thread thread;
};

FreezeCheck::FreezeCheck(const FreezeCheckSettings& settings, const FreezeCheckTimings& timings,
                         CrashAction crash)
    : settings_(settings),
      timings_(timings),
      crash_(crash ? std::move(crash) : CrashAction([] { std::abort(); })) {
  if (!settings_.enabled) return;
  // The Watch must exist before the thread starts, because ThreadBody uses it at once.
  watch_ = std::make_unique<Watch>();
  try {
    watch_->thread = platform::Thread("Freeze watchdog", [this] { ThreadBody(); });
  } catch (const std::system_error&) {
    // Without its thread the watchdog just never fires.
  }
}

FreezeCheck::~FreezeCheck() { Stop(); }

void FreezeCheck::Stop() {
  if (!watch_) return;
  // The flag is set before the event so that the woken thread sees it. Without the signal, the
  // join could last a whole wait slice.
  watch_->stop = true;
  watch_->alive.Set();
  if (watch_->thread.Joinable()) watch_->thread.Join();
}

bool FreezeCheck::Running() const {
  return watch_ && watch_->thread.Joinable();
}

void FreezeCheck::SetTimeout(int32_t milliseconds) {
  if (!watch_) return;
  // The new limit is stored before the signal, so the pass that follows the wake-up already uses
  // it.
  timeout_ = milliseconds;
  watch_->alive.Set();
}

void FreezeCheck::Alive() {
  if (watch_) watch_->alive.Set();
}

void FreezeCheck::Enable() {
  if (!watch_) return;
  ++enableCount_;
  Alive();
}

void FreezeCheck::Disable() {
  if (watch_) --enableCount_;
}

void FreezeCheck::ThreadBody() {
  uint64_t lastAlive = platform::TickCount64();
  for (;;) {
    // Read once, so that the wait and the limit of one pass agree. With the default timings a
    // timeout of 500 waits 500 ms, and one of 60,000 waits 2,000 ms.
    const int32_t timeout = timeout_.load();
    // A negative timeout (none set yet) counts as the longest pass.
    const uint32_t pass = std::min(static_cast<uint32_t>(timeout), timings_.passLimitMs);
    // At least 1 ms, so that a zero timeout cannot make the thread spin.
    const bool signalled = watch_->alive.Wait(std::max(1u, std::min(pass, timings_.waitSliceMs)));
    if (watch_->stop) return;
    const uint64_t now = platform::TickCount64();
    if (signalled) {
      lastAlive = now;
      continue;
    }
    const uint64_t silence = now - lastAlive;
    // With the default minimum, a timeout of 10,000 still gives a limit of 300,000 ms, while
    // 600,000 stands as it is. The INT32_MAX set for a crash report moves the limit to more than
    // 24 days.
    const int64_t limit = std::max<int64_t>(timeout, timings_.minimumFreezeMs);
    if (settings_.forceCrash && enableCount_.load() >= 0 &&
        static_cast<int64_t>(silence) >= limit) {
      {
        ReportLinesWhileSilenced always;
        LstF("Frozen (force crash) %dms", static_cast<int>(std::min<uint64_t>(silence, INT32_MAX)));
      }
      crash_();
      // Matters only when the crash action returns: the silence then counts from zero again, so
      // the action does not repeat on every following pass.
      lastAlive = platform::TickCount64();
    }
  }
}

namespace {

FreezeCheckSettings ProcessFreezeCheckSettings() {
  std::vector<std::string> arguments = platform::CommandLineArguments();
  // Drops the program name; erasing from an empty vector would be undefined.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return DecideFreezeCheck(platform::IsDebuggerAttached(), ReadFreezeCheckSwitches(arguments));
}

}  // namespace

namespace {

// Null stands for the process's own watchdog.
std::atomic<FreezeCheck*> gInstalledFreezeCheck{nullptr};

}  // namespace

FreezeCheck& ProcessFreezeCheck() {
  // The forced crash reports the main thread's context, then aborts.
  static FreezeCheck check(ProcessFreezeCheckSettings(), {}, [] { ReportFreezeAndAbort(); });
  return check;
}

FreezeCheck& TheFreezeCheck() {
  // Loaded once, so that the test and the dereference use the same pointer even if another thread
  // installs a watchdog in between.
  FreezeCheck* const installed = gInstalledFreezeCheck.load();
  return installed != nullptr ? *installed : ProcessFreezeCheck();
}

FreezeCheck* InstallFreezeCheck(FreezeCheck* check) {
  return gInstalledFreezeCheck.exchange(check);
}
