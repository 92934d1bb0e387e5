/*
 * Refills the per-device flags and timers; with an empty device list both loops do nothing.
 */
#include "input/input_module_joystick.h"

void InputModuleJoystick::Reset() {
  for (Device& device : devices_) device.flags.fill(1);
}

void InputModuleJoystick::ResetStates() {
  const Time longAgo = GlobalGameTime.SubSeconds(120.0f);
  for (Device& device : devices_) device.timers.fill(longAgo);
}
