/*
 * Publishes the UI clock through an atomic pointer, with null standing for the fallback clock.
 */
#include "bindings/commands/values/script_ui_clock.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

std::atomic<const ScriptUIClock*> installed{nullptr};

const ScriptUIClock& StandIn() {
  static const ScriptUIClock clock;
  return clock;
}

}  // namespace

Time ScriptUIClock::Now() const {
  static std::atomic<bool> reported{false};
  // exchange() returns the old flag, so one caller logs even when threads race.
  if (!reported.exchange(true)) LstF("No UI clock: UI sleeps follow the game clock");
  return GlobalGameTime;
}

const ScriptUIClock& TheScriptUIClock() {
  // Acquire pairs with the release in InstallScriptUIClock(), so a reader sees the clock's
  // construction finished.
  const ScriptUIClock* const clock = installed.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : StandIn();
}

const ScriptUIClock* InstallScriptUIClock(const ScriptUIClock* clock) {
  return installed.exchange(clock, std::memory_order_acq_rel);
}
