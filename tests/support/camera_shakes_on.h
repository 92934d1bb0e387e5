#pragma once
// Camera shakes that act for a test's span: the session's difficulty flags
// with "CameraShake" on, and the program's shake settings at their
// built-in values before and after.

#include <cstdint>

#include "app/difficulty.h"
#include "entities/camera_shake.h"

namespace vorn::test {

class CameraShakesOn {
 public:
  CameraShakesOn() {
    DifficultySettings::SetHooks(nullptr, &Flags);
    CameraShake::Settings() = CameraShakeSettings();
  }
  ~CameraShakesOn() {
    DifficultySettings::SetHooks(nullptr, nullptr);
    CameraShake::Settings() = CameraShakeSettings();
  }
  CameraShakesOn(const CameraShakesOn&) = delete;
  CameraShakesOn& operator=(const CameraShakesOn&) = delete;

 private:
  static const uint8_t* Flags() {
    static uint8_t flags[kDifficultyFlagCount] = {};
    flags[CameraShake::kDifficultyFlag] = 1;
    return flags;
  }
};

}  // namespace vorn::test
