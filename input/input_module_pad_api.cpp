/*
 * Times the auto-repeat of held buttons against the game clock.
 */
#include "input/input_module_pad_api.h"

#include "core/time.h"
#include "input/input.h"

void InputModulePadApi::ResetStates() {
  buttons_.fill(Repeat{});
}

bool InputModulePadApi::PollRepeat(uint32_t button, float delaySeconds, float intervalSeconds,
                                   bool clear, bool checkFocus) {
  if (button >= kButtons || !input_.CheckFocusAndCheat(checkFocus)) return false;
  Repeat& repeat = buttons_[button];
  const Time now = GlobalGameTime;
  if (repeat.pressed != 0) {
    repeat.repeating = 0;
    if (clear) repeat.pressed = 0;
    repeat.nextTime = now;
    return true;
  }
  if (repeat.down == 0) return false;
  // nextTime holds the last firing: with delay 0.5 and interval 0.1, a press taken at 10.0 repeats
  // after 10.5, then more than 0.1 after each firing.
  const float wait = repeat.repeating != 0 ? intervalSeconds : delaySeconds;
  if (!(repeat.nextTime.AddSeconds(wait) < now)) return false;
  repeat.repeating = 1;
  repeat.nextTime = now;
  return true;
}
