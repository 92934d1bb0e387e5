#pragma once
// The stack a script's compilation or synchronous evaluation must find left
// on its thread before it nests a level deeper. Scripts are outside input:
// their nesting limits must hold on whatever stack they run on, whatever
// the count of levels allows.

#include <cstddef>

#include "platform/thread.h"

// Covers the deepest path between two checks (a level of evaluation is
// about 2.5 KiB under the address sanitizer) with the error report and the
// allocations at its end, several times over.
inline constexpr size_t kScriptStackReserve = 64 * 1024;

inline bool ScriptStackRunsShort() {
  return platform::StackBytesLeft() < kScriptStackReserve;
}
