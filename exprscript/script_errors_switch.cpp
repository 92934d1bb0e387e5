/*
 * Holds one process-wide flag, off at start; relaxed access suffices because it orders no other
 * data.
 */
#include "exprscript/script_errors_switch.h"

#include <atomic>

namespace {

std::atomic<bool> gShowScriptErrors{false};

}  // namespace

void SetShowScriptErrors(bool show) {
  gShowScriptErrors.store(show, std::memory_order_relaxed);
}

bool ShowScriptErrors() {
  return gShowScriptErrors.load(std::memory_order_relaxed);
}
