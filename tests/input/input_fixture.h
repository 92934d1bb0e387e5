#pragma once
// What the input tests share: a World that answers as the test sets it,
// installed for the test's length, and keys to bind.

#include <gtest/gtest.h>

#include "input/input.h"
#include "input/input_world.h"

namespace vorn::test {

class SettableInputWorld final : public InputWorld {
 public:
  const char* CameraControllerClassName() const override { return controller; }
  float CameraAimSensitivity() const override { return aimSensitivity; }
  bool UserInputDisabled() const override { return inputDisabled; }
  bool ProgressDisplayShown() const override { return progressDisplay; }
  bool EngineInputSuspended() const override { return engineSuspended; }
  bool HasGameWindow() const override { return gameWindow; }

  const char* controller = nullptr;
  float aimSensitivity = 1.0f;
  bool inputDisabled = false;
  bool progressDisplay = false;
  bool engineSuspended = false;
  bool gameWindow = false;
};

class InputTestBase : public ::testing::Test {
 protected:
  InputTestBase() : previous_(InstallInputWorld(&world_)) {}
  ~InputTestBase() override { InstallInputWorld(previous_); }

  // A keyboard key held down since t.
  static void Hold(Input& input, uint8_t code, uint32_t t = 1000) {
    UpdateKeyState(input.Keyboard().State(code), t, 16, t, true);
  }
  static void Bind(Input& input, int32_t action, InputKey key, float deadZone = 0.0f) {
    ActionBinding& binding = input.CustomBindings()[static_cast<size_t>(action)];
    binding.keys.push_back(key);
    binding.deadZone = deadZone;
  }

  SettableInputWorld world_;

 private:
  const InputWorld* previous_;
};

}  // namespace vorn::test
