#pragma once
// The controllers of the system's pad interface (device type 3): no keys of
// its own here, only the auto-repeat of 32 buttons that menu navigation
// polls. Nothing sets a button down on the server.

#include <array>
#include <cstdint>

#include "core/time.h"
#include "input/input_module.h"

class InputModulePadApi final : public InputModule {
 public:
  static constexpr uint32_t kButtons = 32;
  struct Repeat {
    uint8_t pressed = 0;
    uint8_t down = 0;
    uint8_t repeating = 0;
    Time nextTime;
  };

  explicit InputModulePadApi(const Input& input) : input_(input) {}

  void ResetStates() override;
  uint32_t GetDeviceType() const override { return input_key::kPadApi; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kPadApi; }

  // True on the button's press and then once the delay (before the first
  // repeat) or the interval (later ones), in seconds, has passed in game
  // time; false without focus (when checkFocus is set) or while cheats are
  // locked. Clear also clears the press edge.
  bool PollRepeat(uint32_t button, float delaySeconds, float intervalSeconds, bool clear,
                  bool checkFocus);
  Repeat& Button(uint32_t button) { return buttons_[button]; }

 private:
  const Input& input_;
  std::array<Repeat, kButtons> buttons_{};
};
