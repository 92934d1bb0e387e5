#pragma once
// Joysticks of the older device interface (device type 2): a list of
// devices with their flags and timers, empty in this system, so the module
// answers no key.

#include <array>
#include <cstdint>
#include <vector>

#include "core/time.h"
#include "input/input_module.h"

class InputModuleJoystick final : public InputModule {
 public:
  struct Device {
    std::array<uint8_t, 24> flags{};
    std::array<Time, 8> timers{};
  };

  // Every device's flags set.
  void Reset() override;
  // Every device's timers two minutes back from now.
  void ResetStates() override;
  uint32_t GetDeviceType() const override { return input_key::kJoystick; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kJoystick; }

  const std::vector<Device>& Devices() const { return devices_; }

 private:
  std::vector<Device> devices_;
  std::array<uint8_t, 64> defaultButtons_{};
  std::array<uint8_t, 64> defaultAxes_{};
};
