#pragma once
// What the input natives need of the engine's input device. The dedicated
// server never creates one: GetInputDevice() answers null and the natives
// answer 0.

#include <cstdint>

namespace zrn {

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual uint8_t KeyState(int32_t key) const = 0;
  virtual void ClearKey(int32_t key) = 0;
  // Buttons 0 (left), 1 (right) and 2 (middle).
  virtual int32_t MouseButton(int32_t button) const = 0;
  virtual float MouseX() const = 0;
  virtual float MouseY() const = 0;
  virtual float MouseWheel() const = 0;
};

InputDevice* GetInputDevice();
void SetInputDevice(InputDevice* device);

}  // namespace zrn
