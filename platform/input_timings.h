#pragma once
// The desktop's input timings: keyboard auto-repeat, the double-click time
// and whether the mouse buttons are swapped. Linux has no system-wide
// setting a server could read, so the usual desktop defaults answer.

#include <cstdint>

namespace platform {

struct InputTimings {
  uint32_t keyboardRepeatDelayMs = 500;
  uint32_t keyboardRepeatIntervalMs = 250;
  uint32_t doubleClickMs = 500;
  bool mouseButtonsSwapped = false;
};

inline InputTimings SystemInputTimings() {
  return InputTimings{};
}

}  // namespace platform
