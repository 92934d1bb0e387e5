#include "input/input_module.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "config/param_file.h"
#include "input/input.h"
#include "input/input_device_events.h"
#include "tests/input/input_fixture.h"

namespace {

using vorn::test::InputTestBase;

constexpr InputKey kAnalog = input_key::kAnalog;
constexpr InputKey kPressedKind = input_key::kPressed << input_key::kKindShift;

class InputModuleTest : public InputTestBase {
 protected:
  std::unique_ptr<Input> input_ = std::make_unique<Input>();
};

TEST_F(InputModuleTest, DeadZoneRescalesWhatPassesIt) {
  struct Case {
    float value;
    float zone;
    float expected;
  };
  const Case cases[] = {
      {0.6f, 0.2f, 0.5f},
      {-0.6f, 0.2f, -0.5f},
      {0.1f, 0.2f, 0.0f},
      {1.0f, 0.0f, 1.0f},
      // A zone of 1 or more leaves only full values; a negative zone is none.
      {0.99f, 1.0f, 0.0f},
      {1.0f, 1.0f, 1.0f},
      {-1.0f, 1.5f, -1.0f},
      {0.0f, -0.5f, 0.0f},
      {0.4f, -0.5f, 0.4f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ApplyDeadZone(c.value, c.zone), c.expected) << c.value << " " << c.zone;
}

TEST_F(InputModuleTest, StickValuesPassTheBindingsDeadZone) {
  GamepadState event;
  event.leftX = 0.6f;
  event.rightX = -0.6f;
  event.leftY = 0.1f;
  input_->Gamepad().QueueEvent(event);
  input_->Step(1000, 16);
  const InputKey stick = input_key::kGamepad | kAnalog;
  EXPECT_FLOAT_EQ(input_->EvaluateKey(stick | 0, false, 0.2f, 0), 0.5f);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(stick | 2, false, 0.2f, 0), -0.5f);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(stick | 1, false, 0.2f, 0), 0.0f);
}

TEST_F(InputModuleTest, AnAnalogPressReadsTheDeadZonesThreshold) {
  const InputKey trigger = input_key::kGamepad | kAnalog | kPressedKind | 4;
  uint32_t now = 1000;
  for (const float value : {0.2f, 0.25f, 0.26f, 0.5f}) {
    GamepadState event;
    event.leftTrigger = value;
    event.timeMs = now;
    input_->Gamepad().QueueEvent(event);
    input_->Step(now, 16);
    const bool pressed = input_->EvaluateKey(trigger, false, 0.25f, 0) > 0.0f;
    EXPECT_EQ(pressed, value == 0.26f) << value;
    now += 16;
  }
}

TEST_F(InputModuleTest, ReversedMouseReadsTheOtherVerticalAxis) {
  InputModuleMouse& mouse = input_->Mouse();
  UpdateAxisState(mouse.Axis(3), 1000, 16, 1000, 0.75f);
  const int32_t action = FindUserAction("MoveForward");
  EXPECT_FLOAT_EQ(mouse.GetAxisValue(2, action), 0.0f);
  // revMouse comes from the profile.
  ParamFile profile("profile.cpp");
  profile.AddInt("revMouse", 1);
  mouse.LoadSettings(profile);
  EXPECT_FLOAT_EQ(mouse.GetAxisValue(2, action), 0.75f);
  EXPECT_FLOAT_EQ(mouse.GetAxisValue(3, action), 0.0f);
  // The aiming actions take a third of the axis.
  EXPECT_FLOAT_EQ(mouse.GetAxisValue(2, FindUserAction("AimUp")), 0.75f * 0.33333334f);
}

TEST_F(InputModuleTest, AGamepadEventOfAFocusChangeFrameWaitsOneStep) {
  world_.gameWindow = true;
  input_->Step(1000, 16);
  input_->ResetOnFocusChange();
  GamepadState event;
  event.buttons = 1u << 2;
  event.timeMs = 1010;
  input_->Gamepad().QueueEvent(event);
  const InputKey a = input_key::kGamepad | 2;
  input_->Step(1016, 16);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(a, false, 0.0f, 0), 0.0f);
  EXPECT_EQ(input_->Gamepad().Queued(), 1u);
  input_->Step(1032, 16);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(a, false, 0.0f, 0), 1.0f);
  EXPECT_EQ(input_->Gamepad().Queued(), 0u);
}

TEST_F(InputModuleTest, TheGamepadQueueWaitsWhileSomethingHoldsItBack) {
  bool vorn::test::SettableInputWorld::*const holders[] = {
      &vorn::test::SettableInputWorld::progressDisplay,
      &vorn::test::SettableInputWorld::engineSuspended,
      &vorn::test::SettableInputWorld::inputDisabled};
  for (bool vorn::test::SettableInputWorld::*holder : holders) {
    Input input;
    world_.*holder = true;
    GamepadState event;
    event.buttons = 1;
    input.Gamepad().QueueEvent(event);
    input.Step(1000, 16);
    EXPECT_EQ(input.Gamepad().Queued(), 1u);
    world_.*holder = false;
    input.Step(1016, 16);
    EXPECT_EQ(input.Gamepad().Queued(), 0u);
    EXPECT_FLOAT_EQ(input.EvaluateKey(input_key::kGamepad | 0, false, 0.0f, 0), 1.0f);
  }
}

TEST_F(InputModuleTest, AFullGamepadQueueReplacesItsLastEvent) {
  for (uint32_t i = 0; i < 33; ++i) {
    GamepadState event;
    event.buttons = 1u << (i % 14);
    event.timeMs = 1000 + i;
    input_->OnEvent(zrn::GamepadEvent(event));
  }
  EXPECT_EQ(input_->Gamepad().Queued(), 32u);
  input_->Step(2000, 16);
  // The 33rd (button 32 % 14 = 4) took the 32nd's place (button 3) and
  // was applied last.
  EXPECT_FLOAT_EQ(input_->EvaluateKey(input_key::kGamepad | 4, false, 0.0f, 0), 1.0f);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(input_key::kGamepad | 3, false, 0.0f, 0), 0.0f);
}

}  // namespace
