#pragma once
// The engine events that carry raw device input to the input object beside
// the raw keys (game/events): raw mouse motion, and gamepad states for the
// gamepad's queue. Only a window delivers them, so none arrive on the
// server.

#include <cstdint>

#include "game/events/game_events.h"
#include "input/input_module_gamepad.h"
#include "src/system/engine_events.h"

namespace zrn {

class RawMouseEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(RawMouseEvent)
  RawMouseEvent(int32_t dx, int32_t dy) : deltaX(dx), deltaY(dy) {}
  int32_t deltaX;
  int32_t deltaY;
};

class MouseMoveEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(MouseMoveEvent)
  MouseMoveEvent(int32_t atX, int32_t atY) : x(atX), y(atY) {}
  int32_t x;
  int32_t y;
};

class GamepadEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(GamepadEvent)
  explicit GamepadEvent(const GamepadState& from) : state(from) {}
  GamepadState state;
};

}  // namespace zrn
