#pragma once
// The keyboard: 256 key states by scan code, and the queue of raw key
// events the window delivers (at most 255 waiting; further ones dropped).
// Keyboard keys are device type 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/input_module.h"

class InputModuleKeyboard final : public InputModule {
 public:
  static constexpr size_t kMaxQueued = 255;
  struct RawKey {
    uint32_t first;
    uint32_t second;
  };

  void ResetStates() override;
  void Update(uint32_t nowMs, uint32_t frameMs) override { ClearEdges(); }
  uint32_t GetDeviceType() const override { return input_key::kKeyboard; }
  bool IsDeviceType(uint32_t type) const override { return type == 0; }
  const KeyState& GetKeyState(uint32_t code) const override;
  void ClearEdges() override;
  std::span<const KeyState> KeyStates() const override { return keys_; }

  // False when the queue is full and the event was dropped.
  bool QueueRawKey(const RawKey& key);
  size_t Queued() const { return queue_.size(); }
  // What feeds the states where a window delivers keys.
  KeyState& State(uint8_t code) { return keys_[code]; }

 private:
  std::array<KeyState, 256> keys_{};
  std::vector<RawKey> queue_;
};
