#pragma once
// A toggle with a count-down that the human character's input step keeps:
// active while it is latched or while time remains, with one-step flags
// that tell the character's next step what happened.

struct ToggleTimerState {
  // Seconds left.
  float remaining = 0.0f;
  // Set by the character's own code; cleared by every update.
  bool firstStep = false;
  // Set for one step by the update that ended a pending state.
  bool ended = false;
  bool latched = false;
  // Set by the character's own code: report the end once.
  bool pendingEnd = false;

  // Lowers the time left by dt, not below 0; whether time remains.
  bool CountDown(float dt);
  // One step with the three input bits; true while the state is active.
  bool Update(bool toggle, bool set, bool reset, float dt);
};
