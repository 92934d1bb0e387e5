#pragma once
// The state of one key or button and of one axis, fed one observation at a
// time: the held flag and times, and the per-frame edges (pressed, released,
// click, hold begun, double tap) that the module clears each frame.
//
// Times are unsigned 32-bit milliseconds; differences wrap as such. A hold
// begins 200 ms after the press; a release within 200 ms is a click; a press
// within 400 ms of the previous one is a double tap, unless the last double
// tap was less than 200 ms before.

#include <array>
#include <cstdint>

struct KeyState {
  uint32_t pressTime = 0;
  uint32_t releaseTime = 0;
  uint32_t lastDoubleTapTime = 0;
  // Down as the second press of a double tap.
  uint8_t doubleTap = 0;
  uint8_t down = 0;
  // Down for at least 200 ms.
  uint8_t holding = 0;
  uint8_t doubleTapPressed = 0;
  uint8_t pressed = 0;
  uint8_t released = 0;
  uint8_t holdBegun = 0;
  uint8_t clicked = 0;
  uint8_t holdReached = 0;
};

// Threshold i stands for the value being above i × 0.05.
inline constexpr int kAxisThresholds = 21;

struct AxisState {
  float value = 0.0f;
  float previousValue = 0.0f;
  std::array<KeyState, kAxisThresholds> thresholds{};
};

inline constexpr uint32_t kHoldMs = 200;
inline constexpr uint32_t kClickMs = 200;
inline constexpr uint32_t kDoubleTapMs = 400;
inline constexpr uint32_t kDoubleTapGuardMs = 200;

// Feeds one observation (down or not at eventTimeMs) to the state.
void UpdateKeyState(KeyState& state, uint32_t nowMs, uint32_t frameMs, uint32_t eventTimeMs,
                    bool down);
// Stores the value and feeds each threshold whether the value is above it.
void UpdateAxisState(AxisState& axis, uint32_t nowMs, uint32_t frameMs, uint32_t eventTimeMs,
                     float value);

void ClearKeyEdges(KeyState& state);
// The thresholds' edges; the previous value takes the value.
void ClearAxisEdges(AxisState& axis);
// Every field cleared; a key that was down gets its released edge.
void ResetKeyState(KeyState& state);
// The thresholds reset, the value moved to the previous value and set to 0.
void ResetAxisState(AxisState& axis);
