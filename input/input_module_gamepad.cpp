/*
 * Replays queued gamepad events into the button and axis states once per step. QueueEvent collects
 * events between steps; Update clears the previous edges, then applies the waiting events in
 * arrival order and empties the queue. The getters read what the last applied event left.
 */
#include "input/input_module_gamepad.h"

#include <algorithm>

#include "input/input.h"
#include "input/input_world.h"

void InputModuleGamepad::ResetStates() {
  for (KeyState& button : buttons_) ResetKeyState(button);
  for (AxisState& axis : axes_) ResetAxisState(axis);
}

bool InputModuleGamepad::QueueHeld() const {
  const InputWorld& world = TheInputWorld();
  return world.ProgressDisplayShown() || !input_.FrameAcceptsGamepad() ||
         world.EngineInputSuspended() || world.UserInputDisabled();
}

void InputModuleGamepad::Apply(const GamepadState& event, uint32_t nowMs, uint32_t frameMs) {
  // Bit j is button code j: a mask of 0x5 holds codes 0 and 2 down.
  for (uint32_t j = 0; j < kButtons; ++j) {
    UpdateKeyState(buttons_[j], nowMs, frameMs, event.timeMs, (event.buttons >> j & 1u) != 0);
  }
  const auto axis = [&](uint32_t code, float value) {
    UpdateAxisState(axes_[code], nowMs, frameMs, event.timeMs, value);
  };
  // Each stick value feeds two non-negative half axes and one signed axis: leftX of -0.5 puts 0.5
  // in axis 6, 0 in axis 7 and -0.5 in axis 0.
  axis(6, std::max(-event.leftX, 0.0f));
  axis(7, std::max(event.leftX, 0.0f));
  axis(0, event.leftX);
  axis(9, std::max(-event.leftY, 0.0f));
  axis(8, std::max(event.leftY, 0.0f));
  axis(1, event.leftY);
  axis(10, std::max(-event.rightX, 0.0f));
  axis(11, std::max(event.rightX, 0.0f));
  axis(2, event.rightX);
  axis(13, std::max(-event.rightY, 0.0f));
  axis(12, std::max(event.rightY, 0.0f));
  axis(3, event.rightY);
  axis(4, event.leftTrigger);
  axis(5, event.rightTrigger);
}

void InputModuleGamepad::Update(uint32_t nowMs, uint32_t frameMs) {
  ClearEdges();
  // Edges are already cleared, so a held queue cannot repeat a press on every step.
  if (QueueHeld()) return;
  for (const GamepadState& event : queue_) Apply(event, nowMs, frameMs);
  queue_.clear();
}

const KeyState& InputModuleGamepad::GetKeyState(uint32_t code) const {
  return code < kButtons ? buttons_[code] : EmptyKey();
}

const AxisState& InputModuleGamepad::GetAxisState(uint32_t code) const {
  return code < kAxes ? axes_[code] : EmptyAxis();
}

void InputModuleGamepad::ClearEdges() {
  for (KeyState& button : buttons_) ClearKeyEdges(button);
  for (AxisState& axis : axes_) ClearAxisEdges(axis);
}

void InputModuleGamepad::QueueEvent(const GamepadState& event) {
  // Keeping the newest event makes the replay end on the latest device state.
  if (queue_.size() >= kMaxQueued) {
    queue_.back() = event;
    return;
  }
  queue_.push_back(event);
}
