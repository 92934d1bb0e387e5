#pragma once
// The gamepad: 14 buttons (Menu, View, A, B, X, Y, Up, Down, Left, Right,
// LShoulder, RShoulder, LThumbstick, RThumbstick) and 14 axes, fed from a
// queue of at most 32 gamepad events; when the queue is full a new event
// replaces the last one. The queue waits while a progress display, a
// suspended engine, switched-off user input or a focus change in this frame
// holds it back, so such events are applied a step later, not dropped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/input_module.h"

struct GamepadState {
  uint32_t buttons = 0;
  float leftX = 0.0f;
  float leftY = 0.0f;
  float rightX = 0.0f;
  float rightY = 0.0f;
  float leftTrigger = 0.0f;
  float rightTrigger = 0.0f;
  uint32_t timeMs = 0;
};

class InputModuleGamepad final : public InputModule {
 public:
  static constexpr uint32_t kButtons = 14;
  static constexpr uint32_t kAxes = 14;
  static constexpr size_t kMaxQueued = 32;

  explicit InputModuleGamepad(const Input& input) : input_(input) {}

  void ResetStates() override;
  void Update(uint32_t nowMs, uint32_t frameMs) override;
  uint32_t GetDeviceType() const override { return input_key::kGamepad; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kGamepad; }
  const KeyState& GetKeyState(uint32_t code) const override;
  const AxisState& GetAxisState(uint32_t code) const override;
  void ClearEdges() override;
  std::span<const KeyState> KeyStates() const override { return buttons_; }

  void QueueEvent(const GamepadState& event);
  size_t Queued() const { return queue_.size(); }

 private:
  bool QueueHeld() const;
  void Apply(const GamepadState& event, uint32_t nowMs, uint32_t frameMs);

  const Input& input_;
  std::array<KeyState, kButtons> buttons_{};
  std::array<AxisState, kAxes> axes_{};
  std::vector<GamepadState> queue_;
};
