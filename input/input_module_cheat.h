#pragma once
// The cheat keys (device type 6): 41 one-byte flags that debug toggles
// read and clear, and a lock flag with its pending cheat text. It answers
// no key.

#include <array>
#include <cstdint>
#include <string>

#include "input/input_module.h"

class InputModuleCheat final : public InputModule {
 public:
  static constexpr uint32_t kFlags = 41;

  void ResetStates() override;
  uint32_t GetDeviceType() const override { return input_key::kCheat; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kCheat; }

  // Flag index (false outside the table), cleared when asked.
  bool TakeFlag(uint32_t index, bool clear);
  void SetFlag(uint32_t index) {
    if (index < kFlags) flags_[index] = 1;
  }
  bool Locked() const { return locked_ != 0; }

 private:
  std::array<uint8_t, kFlags> flags_{};
  uint8_t locked_ = 0;
  std::string pending_;
};
