/*
 * Turns raw observations into held state and one-frame edges. UpdateKeyState compares the
 * observation with the stored down flag and runs the unchanged, press or release step. An axis is
 * a ladder of such keys, one per threshold. The edge flags stay set until ClearKeyEdges runs, so a
 * reader must look at them before that call.
 */
#include "input/key_state.h"

namespace {

void ObserveUnchanged(KeyState& state, uint32_t nowMs) {
  if (state.down == 0 || nowMs - state.pressTime < kHoldMs) return;
  // ClearKeyEdges leaves holdReached alone, so holdBegun is raised once per press, however long
  // the key stays down.
  if (state.holdReached == 0) state.holdBegun = 1;
  state.holding = 1;
  state.holdReached = 1;
}

void ObservePress(KeyState& state, uint32_t eventTimeMs) {
  state.holdReached = 0;
  // Must run before pressTime is overwritten below, as it still holds the previous press.
  if (eventTimeMs - state.pressTime < kDoubleTapMs &&
      eventTimeMs - state.lastDoubleTapTime >= kDoubleTapGuardMs) {
    state.doubleTap = 1;
    state.doubleTapPressed = 1;
    state.lastDoubleTapTime = eventTimeMs;
  }
  state.down = 1;
  state.pressed = 1;
  state.pressTime = eventTimeMs;
}

void ObserveRelease(KeyState& state, uint32_t eventTimeMs) {
  state.holdReached = 0;
  state.doubleTap = 0;
  state.down = 0;
  state.holding = 0;
  state.released = 1;
  if (eventTimeMs - state.pressTime < kClickMs) state.clicked = 1;
  state.releaseTime = eventTimeMs;
}

}  // namespace

void UpdateKeyState(KeyState& state, uint32_t nowMs, uint32_t, uint32_t eventTimeMs, bool down) {
  if (down == (state.down != 0)) {
    ObserveUnchanged(state, nowMs);
  } else if (down) {
    ObservePress(state, eventTimeMs);
  } else {
    ObserveRelease(state, eventTimeMs);
  }
}

void UpdateAxisState(AxisState& axis, uint32_t nowMs, uint32_t frameMs, uint32_t eventTimeMs,
                     float value) {
  axis.value = value;
  for (int i = 0; i < kAxisThresholds; ++i) {
    // The comparison is strict: 0.12 puts thresholds 0, 1 and 2 down, and 0 puts none down.
    UpdateKeyState(axis.thresholds[i], nowMs, frameMs, eventTimeMs,
                   value > static_cast<float>(i) * 0.05f);
  }
}

void ClearKeyEdges(KeyState& state) {
  state.doubleTapPressed = 0;
  state.pressed = 0;
  state.released = 0;
  state.holdBegun = 0;
  state.clicked = 0;
}

void ClearAxisEdges(AxisState& axis) {
  for (KeyState& threshold : axis.thresholds) ClearKeyEdges(threshold);
  axis.previousValue = axis.value;
}

void ResetKeyState(KeyState& state) {
  // Read before the state is wiped.
  const uint8_t wasDown = state.down;
  state = KeyState{};
  state.released = wasDown;
}

void ResetAxisState(AxisState& axis) {
  for (KeyState& threshold : axis.thresholds) ResetKeyState(threshold);
  axis.previousValue = axis.value;
  axis.value = 0.0f;
}
