/*
 * Drives the device modules of an Input one at a time and checks what they answer. Input reaches
 * the modules as queued events, as key and axis states written directly, as profile entries or as
 * poses from fake head-pose clients. The results are read back from the module itself or through
 * Input::EvaluateKey. Queued gamepad events become readable only once Step has applied them, while
 * states written directly can be read at once. Tests that change process-wide settings, such as
 * the head-pose clients, the global game time or the log silencing, put the earlier value back at
 * their end.
 */
#include "input/input_module.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/time.h"
#include "engine/head_tracking_client.h"
#include "input/engine_head_pose.h"
#include "input/input.h"
#include "input/input_device_events.h"
#include "tests/input/input_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::InputTestBase;

constexpr InputKey kAnalog = input_key::kAnalog;
// Already shifted to the place where a key keeps its kind, so it can be or-ed with a device, a
// flag and a code.
constexpr InputKey kPressedKind = input_key::kPressed << input_key::kKindShift;

class InputModuleTest : public InputTestBase {
 protected:
  // As a member of the derived fixture it is built after the base has installed its world, and
  // destroyed before the base puts the previous world back.
  std::unique_ptr<Input> input_ = std::make_unique<Input>();
};

TEST_F(InputModuleTest, DeadZoneRescalesWhatPassesIt) {
  struct Case {
    float value;
    float zone;
    float expected;
  };
  // What passes the zone is stretched back over the full range with its sign kept: (0.6 - 0.2) /
  // (1 - 0.2) = 0.5. At a zone of 1 that divisor would be 0, so the rows from there on pin their
  // results separately.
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
  // The zone comes in with the query. Codes 0, 1 and 2 read leftX, leftY and rightX, and leftY at
  // 0.1 lies inside the 0.2 zone, so it reads 0.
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
    // A press needs the value to rise above the zone since the step before: 0.25 equals the zone
    // and does not count, 0.26 crosses it, and 0.5 is only a continued hold.
    const bool pressed = input_->EvaluateKey(trigger, false, 0.25f, 0) > 0.0f;
    EXPECT_EQ(pressed, value == 0.26f) << value;
    now += 16;
  }
}

TEST_F(InputModuleTest, ReversedMouseReadsTheOtherVerticalAxis) {
  InputModuleMouse& mouse = input_->Mouse();
  // Axes 2 and 3 are the two vertical directions. Only axis 3 gets a value, so the axis that
  // answers 0.75 shows whether the reversal is on.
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
  // Bit n of the button mask answers to key code n, here 2.
  event.buttons = 1u << 2;
  event.timeMs = 1010;
  input_->Gamepad().QueueEvent(event);
  const InputKey a = input_key::kGamepad | 2;
  input_->Step(1016, 16);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(a, false, 0.0f, 0), 0.0f);
  // The event is held back, not dropped: the step at 1016 leaves it queued and the step at 1032
  // applies it.
  EXPECT_EQ(input_->Gamepad().Queued(), 1u);
  input_->Step(1032, 16);
  EXPECT_FLOAT_EQ(input_->EvaluateKey(a, false, 0.0f, 0), 1.0f);
  EXPECT_EQ(input_->Gamepad().Queued(), 0u);
}

TEST_F(InputModuleTest, TheGamepadQueueWaitsWhileSomethingHoldsItBack) {
  // Pointers to members let one loop body raise and lower each of the three flags in the installed
  // world.
  bool vorn::test::SettableInputWorld::*const holders[] = {
      &vorn::test::SettableInputWorld::progressDisplay,
      &vorn::test::SettableInputWorld::engineSuspended,
      &vorn::test::SettableInputWorld::inputDisabled};
  for (bool vorn::test::SettableInputWorld::*holder : holders) {
    // A fresh Input for each flag, so that a button applied in one pass cannot satisfy the check
    // of the next.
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
  // Button 3 was also down in the events of i = 3 and i = 17. Each event carries the whole button
  // mask, so the events after those release it again.
  EXPECT_FLOAT_EQ(input_->EvaluateKey(input_key::kGamepad | 3, false, 0.0f, 0), 0.0f);
}

// Head-tracking clients that read the pose the test gives them.
class FakePoseClient final : public HeadPoseClient {
 public:
  explicit FakePoseClient(const std::array<float, 6>& pose) : pose_(pose) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsEnabled() const override { return enabled_; }
  bool IsTracking() const override { return true; }
  // Answers even while switched off, so a module that read a disabled client would show that
  // client's pose in its axes.
  bool ReadPose(std::array<float, 6>& pose) override {
    pose = pose_;
    return true;
  }

 private:
  std::array<float, 6> pose_;
  bool enabled_ = true;
};

class FakePoseClients final : public HeadPoseClients {
 public:
  std::unique_ptr<HeadPoseClient> CreateHeadTracker(void*) override {
    return headTracker ? std::make_unique<FakePoseClient>(
                             std::array<float, 6>{0.5f, -0.25f, 0.1f, 0.2f, -0.3f, 0.4f})
                       : nullptr;
  }
  std::unique_ptr<HeadPoseClient> CreateFreeTrack() override {
    // The first value differs from the head tracker's, -1 against 0.5, so axis 12 alone tells
    // which client fed the module.
    return std::make_unique<FakePoseClient>(std::array<float, 6>{-1.0f, 0, 0, 0, 0, 0});
  }
  bool headTracker = true;
};

TEST_F(InputModuleTest, HeadTrackingFeedsEachPoseValueToThreeAxes) {
  FakePoseClients clients;
  // The clients live on this test's stack. The previous pointer is kept and installed again at the
  // end, because the local one would dangle after the test.
  HeadPoseClients* const previous = InstallHeadPoseClients(&clients);
  InputModuleHeadTracking& module = input_->HeadTracking();
  ASSERT_TRUE(module.Init());
  module.Update(1000, 16);
  struct Case {
    uint32_t axis;
    float value;
  };
  // Each pose value has one signed axis and two that hold the size of its positive or its negative
  // part. The second value, -0.25, gives -0.25 on axis 9, 0 on axis 10 and 0.25 on axis 11. The
  // order of the two parts is not the same for each value: the positive part of the first is on
  // axis 14, that of the fourth on axis 1. Six values take axes 0 to 17, so 18 is out of range and
  // reads 0.
  const Case cases[] = {{12, 0.5f},  {14, 0.5f}, {13, 0.0f}, {9, -0.25f}, {10, 0.0f},
                        {11, 0.25f}, {15, 0.1f}, {0, 0.2f},  {1, 0.2f},   {3, -0.3f},
                        {5, 0.3f},   {6, 0.4f},  {8, 0.4f},  {7, 0.0f},   {18, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(module.GetAxisState(c.axis).value, c.value) << c.axis;

  // Switched off by the profile, the free-track client answers instead.
  ParamFile profile("profile.cpp");
  profile.AddInt("trackIR", 0);
  module.LoadSettings(profile);
  module.Update(1016, 16);
  EXPECT_FLOAT_EQ(module.GetAxisState(12).value, -1.0f);
  // Axis 13 holds the negative part of the first value, so it read 0 for 0.5 and reads 1 for -1.
  EXPECT_FLOAT_EQ(module.GetAxisState(13).value, 1.0f);
  ParamFile saved("saved.cpp");
  module.SaveSettings(saved);
  EXPECT_EQ(saved.FindEntry("trackIR")->GetInt(), 0);
  EXPECT_EQ(saved.FindEntry("freeTrack")->GetInt(), 1);

  // Switched-off user input reads no pose.
  world_.inputDisabled = true;
  // Cleared first, so that only a pose read by the following Update could make the axis nonzero.
  module.ResetStates();
  module.Update(1032, 16);
  EXPECT_FLOAT_EQ(module.GetAxisState(12).value, 0.0f);
  module.Done();
  InstallHeadPoseClients(previous);
}

TEST_F(InputModuleTest, WithoutClientsHeadTrackingReadsNoPose) {
  InputModuleHeadTracking& module = input_->HeadTracking();
  // Init succeeds with neither client present. Their absence shows in the two queries, in axes
  // that stay at 0 and in a saved trackIR of 0.
  ASSERT_TRUE(module.Init());
  EXPECT_FALSE(module.HasHeadTracker());
  EXPECT_FALSE(module.HasFreeTrack());
  module.Update(1000, 16);
  EXPECT_FLOAT_EQ(module.GetAxisState(12).value, 0.0f);
  ParamFile saved("saved.cpp");
  module.SaveSettings(saved);
  EXPECT_EQ(saved.FindEntry("trackIR")->GetInt(), 0);
}

// A tracker library the engine's client binds: one sample, then none.
class OneSampleLibrary final : public HeadTrackerLibrary {
 public:
  explicit OneSampleLibrary(const HeadTrackerSample& sample) : sample_(sample) {}
  bool GetData(HeadTrackerSample& sample) override {
    if (given_) return false;
    given_ = true;
    sample = sample_;
    return true;
  }
  uint32_t GetDllVersion() override { return 1; }
  void ReportName(int32_t) override {}
  uint32_t Provider() override { return 1; }

 private:
  HeadTrackerSample sample_;
  bool given_ = false;
};

class OneSampleFinder final : public HeadTrackerLibraryFinder {
 public:
  std::string folder;
  HeadTrackerSample sample;
  std::string FindFolder() override { return folder; }
  // Each load makes a new library with its sample still to give. The reference client and the
  // module's client therefore both get one, although a library answers only once.
  std::unique_ptr<HeadTrackerLibrary> Load(const std::string&) override {
    return std::make_unique<OneSampleLibrary>(sample);
  }
};

TEST_F(InputModuleTest, HeadTrackingReadsTheEnginesClientWhenItsLibraryIsFound) {
  OneSampleFinder finder;
  finder.sample.yaw = 0.3f;
  finder.sample.pitch = -0.2f;
  finder.sample.x = 10.0f;
  // What the engine's client makes of the sample, read beside the module.
  float expected[kHeadPoseValues] = {};
  {
    // The finder's folder is still empty when this client is built and is filled in before Init,
    // so the library has to be looked up no earlier than Init.
    HeadTrackingClient reference(nullptr, finder, nullptr);
    finder.folder = "/opt/tracker";
    reference.Init();
    ASSERT_TRUE(reference.IsActive());
    ASSERT_TRUE(reference.GetPose(expected));
  }
  EngineHeadPoseClients clients(finder);
  HeadPoseClients* const previous = InstallHeadPoseClients(&clients);
  InputModuleHeadTracking& module = input_->HeadTracking();
  ASSERT_TRUE(module.Init());
  // The engine's client takes the free-track place, so the module reports no head tracker while it
  // is in use.
  EXPECT_FALSE(module.HasHeadTracker());
  ASSERT_TRUE(module.HasFreeTrack());
  module.Update(1000, 16);
  EXPECT_FLOAT_EQ(module.GetAxisState(12).value, expected[0]);
  EXPECT_FLOAT_EQ(module.GetAxisState(9).value, expected[1]);
  EXPECT_FLOAT_EQ(module.GetAxisState(0).value, expected[3]);
  // Guards the comparisons above, which would also hold if both sides were 0.
  EXPECT_NE(expected[0], 0.0f);
  module.Done();

  // No library installed: the engine's client is not present.
  finder.folder.clear();
  // Init can follow Done on the same module, and it succeeds even when no client is found.
  ASSERT_TRUE(module.Init());
  EXPECT_FALSE(module.HasFreeTrack());
  module.Done();
  InstallHeadPoseClients(previous);
}

TEST_F(InputModuleTest, PadButtonsRepeatAfterTheirDelayAndInterval) {
  const Time start = GlobalGameTime;
  InputModulePadApi& pad = input_->PadApi();
  InputModulePadApi::Repeat& button = pad.Button(4);
  button.pressed = 1;
  button.down = 1;
  GlobalGameTime = Time(10000);
  // The first poll takes the press itself: it clears pressed, and the 0.5 s delay counts from this
  // moment, 10000.
  EXPECT_TRUE(pad.PollRepeat(4, 0.5f, 0.1f, true, true));
  EXPECT_EQ(button.pressed, 0);
  struct Poll {
    int64_t atMs;
    bool repeats;
  };
  // A repeat is due only once more than the wait has passed. With the 500 ms delay, 10500 is too
  // early and 10501 repeats. The 100 ms interval then counts from 10501, so 10600 is too early and
  // 10602 repeats.
  const Poll polls[] = {
      {10400, false}, {10500, false}, {10501, true}, {10600, false}, {10602, true}};
  for (const Poll& poll : polls) {
    GlobalGameTime = Time(poll.atMs);
    EXPECT_EQ(pad.PollRepeat(4, 0.5f, 0.1f, true, true), poll.repeats) << poll.atMs;
  }
  // Without focus, or outside the buttons, nothing repeats.
  input_->ChangeGameFocus(1, Input::kAllDevices);
  // Far past the interval, so only the lost focus can hold the repeat back. The refused poll does
  // not use the repeat up: the next one, which ignores focus, still gets it.
  GlobalGameTime = Time(20000);
  EXPECT_FALSE(pad.PollRepeat(4, 0.5f, 0.1f, true, true));
  EXPECT_TRUE(pad.PollRepeat(4, 0.5f, 0.1f, true, false));
  EXPECT_FALSE(pad.PollRepeat(32, 0.5f, 0.1f, true, false));
  GlobalGameTime = start;
}

TEST_F(InputModuleTest, CheatFlagsAreTakenAndCleared) {
  InputModuleCheat& cheat = input_->Cheat();
  cheat.SetFlag(7);
  // The second argument decides whether reading also clears the flag, so the flag survives this
  // read and is gone after the next.
  EXPECT_TRUE(cheat.TakeFlag(7, false));
  EXPECT_TRUE(cheat.TakeFlag(7, true));
  EXPECT_FALSE(cheat.TakeFlag(7, true));
  EXPECT_FALSE(cheat.TakeFlag(41, true));
  cheat.SetFlag(1);
  input_->ResetModules();
  EXPECT_FALSE(cheat.TakeFlag(1, false));
}

TEST_F(InputModuleTest, MouseCurvesComeFromTheirDefinitions) {
  // Four kinds of entry: a class whose name matches an action in another letter case, one whose
  // curve is not an array, one that names no action, and one that is no class. Only the second is
  // reported, and its action keeps the identity curve.
  const std::string text =
      "class DefaultMouseCurveDefs {\n"
      "  class aimup { deadZone = 0.1; curve[] = {\"Gamma\", 1, 2}; };\n"
      "  class MoveForward { curve = \"LinRamp\"; };\n"
      "  class NoSuchAction { curve[] = {\"Gamma\", 1, 2}; };\n"
      "  notAClass = 1;\n"
      "};\n";
  ParamFile config("config.cpp");
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(config.ParseStream(in), LSOK);
  const bool silenced = LogsSilenced();
  // Silenced logs would leave the recorder nothing to compare, so they are switched on for the
  // load and put back right after it.
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions recorder;
  InputModuleMouse& mouse = input_->Mouse();
  mouse.LoadCurves(*config.FindEntry("DefaultMouseCurveDefs"));
  SetLogsSilenced(silenced);
  EXPECT_EQ(
      recorder.Texts(vorn::test::Slot::LstF),
      std::vector<std::string>{"DefaultMouseCurveDefs has not valid response curve: MoveForward"});
  const int32_t aimUp = FindUserAction("AimUp");
  EXPECT_FLOAT_EQ(mouse.Curve(aimUp).deadZone, 0.1f);
  // The raw 0.9 becomes 0.3 for an aiming action. The 0.1 dead zone loaded with the curve does not
  // rescale it here: that would give (0.2 / 0.9) squared, about 0.049, and not 0.09.
  UpdateAxisState(mouse.Axis(2), 1000, 16, 1000, 0.9f);
  // A third of the axis through the curve: (0.3)^2.
  EXPECT_NEAR(mouse.GetAxisValue(2, aimUp), 0.09f, 1e-6f);
  EXPECT_EQ(mouse.Curve(FindUserAction("MoveForward")).curve.Get(), GetIdentityResponseCurve());
  mouse.ResetCurves();
  EXPECT_EQ(mouse.Curve(aimUp).curve.Get(), GetIdentityResponseCurve());
  EXPECT_FLOAT_EQ(mouse.Curve(aimUp).deadZone, 0.0f);
  // The desktop's double-click time, its half capped at 200 ms.
  EXPECT_EQ(mouse.DoubleClickMs(), 500u);
  // Half of 500 is 250, so it is the cap that decides here.
  EXPECT_EQ(mouse.HalfDoubleClickMs(), 200u);
  EXPECT_FALSE(mouse.ButtonsSwapped());
}

TEST_F(InputModuleTest, EachModuleClaimsOnlyItsOwnDevice) {
  // Listed in the order of Input::Modules(). The next test relies on the same order when it picks
  // the keyboard, mouse and gamepad modules by the indices 4, 5 and 6.
  const uint32_t devices[] = {input_key::kCheat,    input_key::kHeadTracking, input_key::kPadApi,
                              input_key::kJoystick, input_key::kKeyboard,     input_key::kMouse,
                              input_key::kGamepad};
  const auto& modules = input_->Modules();
  for (size_t i = 0; i < modules.size(); ++i) {
    EXPECT_EQ(modules[i]->GetDeviceType(), devices[i]);
    for (const uint32_t device : devices)
      EXPECT_EQ(modules[i]->IsDeviceType(device), device == devices[i]);
    // Codes outside a module's range read as released and 0.
    EXPECT_EQ(modules[i]->GetKeyState(200).down, 0);
    EXPECT_FLOAT_EQ(modules[i]->GetAxisState(200).value, 0.0f);
  }
  EXPECT_TRUE(input_->Joystick().Devices().empty());
}

// The input object reads plain buttons directly; what it answers is what
// the modules answer, for every kind, double tap and dead zone.
TEST_F(InputModuleTest, DirectButtonReadsAnswerAsTheModules) {
  // Key 5 is seen down twice, 300 ms apart, and so is a held key. Key 6 goes down, up and down
  // again within 200 ms, which gives the double-tap keys something to find.
  KeyState& held = input_->Keyboard().State(5);
  UpdateKeyState(held, 1000, 16, 1000, true);
  UpdateKeyState(held, 1300, 16, 1300, true);
  KeyState& tapped = input_->Keyboard().State(6);
  UpdateKeyState(tapped, 1000, 16, 1000, true);
  UpdateKeyState(tapped, 1100, 16, 1100, false);
  UpdateKeyState(tapped, 1200, 16, 1200, true);
  UpdateKeyState(input_->Mouse().Button(1), 1000, 16, 1000, true);
  for (const InputKey device : {input_key::kKeyboard, input_key::kMouse, input_key::kGamepad}) {
    const InputModule& module = *input_->Modules()[device == input_key::kKeyboard ? 4
                                                   : device == input_key::kMouse  ? 5
                                                                                  : 6];
    // Code 7 is never touched and 200 is beyond the range, so released and invalid codes are
    // compared as well as pressed ones.
    for (const uint32_t code : {1u, 5u, 6u, 7u, 200u}) {
      for (uint32_t kind = 0; kind < 9; ++kind) {
        for (const InputKey doubleTap : {0u, input_key::kDoubleTap}) {
          for (const float zone : {0.0f, 0.3f, 1.0f, 1.5f}) {
            const InputKey key = device | code | (kind << input_key::kKindShift) | doubleTap;
            // Compared exactly, not within a tolerance: both paths must give the same float for
            // each combination.
            EXPECT_EQ(input_->EvaluateKey(key, false, zone, 0),
                      ModuleKeyValue(module, key, zone, 0, *input_))
                << std::hex << key << " zone " << zone;
          }
        }
      }
    }
  }
}

}  // namespace
