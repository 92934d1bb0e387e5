/*
 * Steps a toggle that stays active while latched or while its count-down runs, and reports a
 * pending end once it goes inactive.
 */
#include "world/toggle_timer_state.h"

bool ToggleTimerState::CountDown(float dt) {
  remaining = remaining > dt ? remaining - dt : 0.0f;
  return remaining > 0.0f;
}

bool ToggleTimerState::Update(bool toggle, bool set, bool reset, float dt) {
  firstStep = false;
  ended = false;
  CountDown(dt);
  if (toggle) {
    // A toggle while the count-down runs only cuts it short.
    if (remaining > 0.0f) {
      remaining = 0.0f;
    } else {
      latched = !latched;
    }
  }
  if (set) latched = true;
  // Reset comes last, so it wins over a toggle or set in the same step.
  if (reset) {
    remaining = 0.0f;
    latched = false;
  }
  if (latched || remaining > 0.0f) return true;
  if (pendingEnd) {
    ended = true;
    pendingEnd = false;
  }
  return false;
}
