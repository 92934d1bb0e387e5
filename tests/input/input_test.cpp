/*
 * Checks how an Input turns bindings and device states into answers to action queries. A test
 * usually binds keys to an action, puts a key state in place with Hold, and asks GetAction or one
 * of its relatives, whose last two arguments choose whether lost focus counts and whether the keys
 * are consumed. Key states and bindings written directly show in the next query, while consumed
 * and disabled keys come back only with the next Step. Later tests cover events, platform
 * callbacks, the decoding of keys and the queries that feed the networked input.
 */
#include "input/input.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "input/input_device_events.h"
#include "input/input_network_queries.h"
#include "tests/input/input_fixture.h"

namespace {

using vorn::test::InputTestBase;

constexpr uint8_t kKeyW = 0x11;
constexpr uint8_t kKeyTab = 0x0F;
constexpr uint8_t kKeyShift = 0x2A;
// Looked up at compile time by name, so the tests do not depend on an action's position in the
// table.
constexpr int32_t kMoveForward = FindUserActionIndex("MoveForward");
constexpr int32_t kMoveBack = FindUserActionIndex("MoveBack");
constexpr int32_t kAltTab = FindUserActionIndex("AltTab");
constexpr int32_t kFire = FindUserActionIndex("Fire");

class InputTest : public InputTestBase {
 protected:
  std::unique_ptr<Input> input_ = std::make_unique<Input>();
};

TEST_F(InputTest, AConsumedKeyReadsNothingForTheRestOfTheFrame) {
  Bind(*input_, kMoveForward, kKeyW);
  Bind(*input_, kFire, kKeyW);
  Hold(*input_, kKeyW);
  // The last argument consumes. This query still gets its 1, but the key itself is then spent, so
  // another action bound to it reads 0 as well, although the key stays held.
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, false, true), 1.0f);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, false, false), 0.0f);
  input_->Step(1016, 16);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
}

TEST_F(InputTest, TheStepConsumesTheKeysOfAltTab) {
  // The modifier's code sits in the upper bits of the key. It is widened first so that the shift
  // works on an unsigned 32-bit value.
  Bind(*input_, kAltTab, kKeyTab | (uint32_t{kKeyShift} << input_key::kModifierShift));
  Bind(*input_, kFire, kKeyTab);
  Hold(*input_, kKeyTab);
  Hold(*input_, kKeyShift);
  // Reads 1 before the step, which shows that it is the step, by evaluating AltTab, that takes Tab
  // away from Fire.
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  input_->Step(1016, 16);
  // Shift+Tab normalizes to Tab: both are disabled for the frame.
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
}

TEST_F(InputTest, AComboNeedsItsModifierHeld) {
  const InputKey shiftW = kKeyW | (uint32_t{kKeyShift} << input_key::kModifierShift);
  Bind(*input_, kFire, shiftW);
  Hold(*input_, kKeyW);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
  // W was already held when Shift arrives, and the combo answers at once with no step between
  // them.
  Hold(*input_, kKeyShift);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  EXPECT_EQ(Input::SplitComboKey(shiftW).main, kKeyW);
  EXPECT_EQ(Input::SplitComboKey(shiftW).modifier, kKeyShift);
}

// A change of the bindings, the scheme or a key's state between two
// queries, with no step between them, is what the second one answers.
TEST_F(InputTest, TheNextQuerySeesEveryChangeMadeBetweenSteps) {
  const auto release = [this](uint8_t code) {
    UpdateKeyState(input_->Keyboard().State(code), 1010, 16, 1010, false);
  };
  Bind(*input_, kFire, kKeyW);
  Hold(*input_, kKeyW);
  ASSERT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  struct Case {
    const char* change;
    std::function<void()> apply;
    float fire;
  };
  // The cases run in order and each builds on the state left by the one before. Each held key of
  // the active binding adds 1, so W and Tab together give 2. In the last case the binding holds
  // Shift, which is up, and W, which is down, so the sum is 1.
  const Case cases[] = {
      {"the key released", [&] { release(kKeyW); }, 0.0f},
      {"held again", [&] { Hold(*input_, kKeyW, 1020); }, 1.0f},
      {"a second held key bound", [&] { Bind(*input_, kFire, kKeyTab); }, 1.0f},
      {"the second key held", [&] { Hold(*input_, kKeyTab, 1030); }, 2.0f},
      {"the binding replaced",
       [&] { input_->CustomBindings()[static_cast<size_t>(kFire)].keys = {kKeyShift}; }, 0.0f},
      {"the character scheme chosen",
       [&] {
         // Written to the character table while the custom scheme is still active. The custom
         // table keeps its Shift key, which is why switching back answers 0.
         input_->CharacterBindings()[static_cast<size_t>(kFire)].keys = {kKeyW, kKeyTab};
         input_->SetCharacterControls(true);
       },
       2.0f},
      {"the custom scheme again", [&] { input_->SetCharacterControls(false); }, 0.0f},
      {"a held key bound again", [&] { Bind(*input_, kFire, kKeyW); }, 1.0f},
  };
  for (const Case& test : cases) {
    test.apply();
    EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), test.fire) << test.change;
  }
}

// The queries against each key evaluated on its own, over a seeded run of
// bindings (plain, kinded, double-tapped, combined, axis and pad keys),
// key observations, scheme changes and steps.
TEST_F(InputTest, QueriesAgreeWithEachKeyEvaluatedAlone) {
  const std::array<int32_t, 3> actions{kFire, kMoveForward, kMoveBack};
  const std::array<uint8_t, 3> codes{kKeyW, kKeyTab, kKeyShift};
  const std::array<InputKey, 9> keys{
      kKeyW,
      kKeyTab,
      kKeyShift,
      kKeyW | input_key::kDoubleTap,
      kKeyTab | (input_key::kPressed << input_key::kKindShift),
      kKeyW | (input_key::kHoldBegun << input_key::kKindShift) | input_key::kDoubleTap,
      kKeyW | (uint32_t{kKeyShift} << input_key::kModifierShift),
      input_key::kMouse | input_key::kAnalog | 1,
      input_key::kPadApi | 3,
  };
  // The reference answer: the sum over the binding's keys, so a key bound twice counts twice. It
  // takes the list from GetBindings, which already leaves out the pad key where the scheme does
  // not allow it. With no vehicle bindings there is no secondary binding to add.
  const auto alone = [this](int32_t action, uint32_t kind) {
    float sum = 0.0f;
    const ActionBinding& binding = *input_->GetBindings(action).primary;
    for (const InputKey key : binding.keys)
      sum += input_->EvaluateKey(WithDefaultKind(key, kind), false, binding.deadZone, action);
    return sum;
  };
  // The seed is fixed and the raw numbers are reduced with %, not with a library distribution, so
  // a failing round comes out the same on every platform.
  std::mt19937 random(364);
  uint32_t now = 1000;
  for (int round = 0; round < 3000; ++round) {
    // Out of 100: 20 bind a key, 5 clear a binding, 5 replace a character binding, 3 and 3 switch
    // schemes, 44 observe a key and 20 step.
    const uint32_t pick = random() % 100;
    const int32_t action = actions[random() % actions.size()];
    if (pick < 20) {
      Bind(*input_, action, keys[random() % keys.size()]);
    } else if (pick < 25) {
      // Bind only appends, so without this the lists would keep growing and short bindings would
      // soon no longer be tried.
      input_->CustomBindings()[static_cast<size_t>(action)].keys.clear();
    } else if (pick < 30) {
      input_->CharacterBindings()[static_cast<size_t>(action)].keys = {
          keys[random() % keys.size()]};
    } else if (pick < 33) {
      input_->SetCustomScheme(random() % 2 == 0);
    } else if (pick < 36) {
      input_->SetCharacterControls(random() % 3 == 0);
    } else if (pick < 80) {
      // Moves on by 0 to 149 ms, so two observations can also fall on the same moment.
      now += random() % 150;
      const uint8_t code = codes[random() % codes.size()];
      UpdateKeyState(input_->Keyboard().State(code), now, 16, now, random() % 2 == 0);
    } else {
      now += 16;
      input_->Step(now, 16);
    }
    // All three actions are asked after each change, not just the one changed, because they share
    // keys and a stale answer could sit in another action.
    for (const int32_t asked : actions) {
      ASSERT_FLOAT_EQ(input_->GetAction(asked, false, false), alone(asked, input_key::kState))
          << "round " << round << ", action " << asked;
      ASSERT_EQ(input_->GetActionDown(asked, false, false), alone(asked, input_key::kPressed) > 0)
          << "round " << round << ", action " << asked;
      ASSERT_EQ(input_->GetActionUp(asked, false, false), alone(asked, input_key::kReleased) > 0)
          << "round " << round << ", action " << asked;
    }
  }
}

TEST_F(InputTest, FocusLossSilencesOnlyTheQueriesThatHonourIt) {
  Bind(*input_, kMoveForward, kKeyW);
  Hold(*input_, kKeyW);
  // Adds one to the loss count for all devices, and the -1 below takes it back. The second
  // argument of GetAction decides whether a loss silences the query.
  input_->ChangeGameFocus(1, Input::kAllDevices);
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, true, false), 0.0f);
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, false, false), 1.0f);
  input_->ChangeGameFocus(-1, Input::kAllDevices);
  // A device's own loss silences its keys only.
  input_->ChangeGameFocus(1, static_cast<int32_t>(input_key::kKeyboard));
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, true, false), 0.0f);
  // The keyboard's loss has a counter of its own, so the focus for all devices is still there.
  EXPECT_TRUE(input_->HasGameFocus(Input::kAllDevices));
  input_->ResetGameFocus(static_cast<int32_t>(input_key::kKeyboard));
  EXPECT_FLOAT_EQ(input_->GetAction(kMoveForward, true, false), 1.0f);
}

TEST_F(InputTest, FocusCountersStayAtZeroAndAreMadeOnlyByALoss) {
  input_->ChangeGameFocus(-3, Input::kAllDevices);
  EXPECT_EQ(input_->FocusLoss(), 0u);
  // Taking a loss back from a device that never had one creates no counter, so the lookup stays
  // null.
  input_->ChangeGameFocus(-1, static_cast<int32_t>(input_key::kMouse));
  EXPECT_EQ(input_->DeviceFocusLoss(input_key::kMouse), nullptr);
  input_->ChangeGameFocus(2, static_cast<int32_t>(input_key::kMouse));
  // 2 - 5 stops at 0 instead of wrapping, and the counter, once made, remains.
  input_->ChangeGameFocus(-5, static_cast<int32_t>(input_key::kMouse));
  ASSERT_NE(input_->DeviceFocusLoss(input_key::kMouse), nullptr);
  EXPECT_EQ(*input_->DeviceFocusLoss(input_key::kMouse), 0u);
  EXPECT_TRUE(input_->HasGameFocus(static_cast<int32_t>(input_key::kMouse)));
}

TEST_F(InputTest, AxesCombineTheirTwoActionsAndScaleByKind) {
  struct Case {
    float positive;
    float negative;
    int32_t kind;
    float expected;
  };
  constexpr float kScale = Input::kSensitivityFactor;
  // The negative action is subtracted from the positive one, so equal values cancel to 0. A
  // difference of 0.5 then becomes 0.4 with kind 3, 1.5 with kind 1, 1.5 times the sensitivity
  // factor with kind 0 and 0.5 times that factor with kind 2.
  const Case cases[] = {
      {1.0f, 1.0f, 3, 0.0f},          {0.0f, 0.5f, 3, -0.4f},         {0.5f, 0.0f, 1, 1.5f},
      {0.5f, 0.0f, 0, 1.5f * kScale}, {0.5f, 0.0f, 2, 0.5f * kScale}, {0.75f, 0.25f, 3, 0.4f},
  };
  for (const Case& c : cases) {
    // A new Input for each row, since Bind appends and a shared one would collect the triggers
    // twice.
    Input input;
    const InputKey forward = input_key::kGamepad | input_key::kAnalog | 4;
    const InputKey back = input_key::kGamepad | input_key::kAnalog | 5;
    Bind(input, kMoveForward, forward);
    Bind(input, kMoveBack, back);
    GamepadState event;
    event.leftTrigger = c.positive;
    event.rightTrigger = c.negative;
    input.Gamepad().QueueEvent(event);
    input.Step(1000, 16);
    EXPECT_NEAR(input.GetAxis(c.kind, kMoveForward, kMoveBack, false, false), c.expected, 1e-5f)
        << c.positive << " " << c.negative << " kind " << c.kind;
  }
  // The camera entity's aim factor scales the sensitivity kinds.
  world_.aimSensitivity = 2.0f;
  // The input was built before the factor changed, so the scale has to be read from the world when
  // it is asked for.
  EXPECT_FLOAT_EQ(input_->GetSensitivityScale(), 2.0f * kScale);
}

TEST_F(InputTest, PadApiKeysAnswerOnlyInACustomScheme) {
  const InputKey pad = input_key::kPadApi | 3;
  // The default scheme, as a profile's "customScheme = 0" chooses it.
  input_->SetCustomScheme(false);
  Bind(*input_, kFire, pad);
  Bind(*input_, kFire, kKeyW);
  // Bind put both keys into the custom table. The default scheme only leaves the pad key out of
  // its answer, so the key is back, in its old place, once the custom scheme is chosen.
  ASSERT_EQ(input_->GetBindings(kFire).primary->keys, std::vector<InputKey>{kKeyW});
  input_->SetCustomScheme(true);
  EXPECT_EQ(input_->GetBindings(kFire).primary->keys, (std::vector<InputKey>{pad, kKeyW}));
  input_->SetCharacterControls(true);
  input_->CharacterBindings()[static_cast<size_t>(kFire)].keys = {kKeyTab};
  EXPECT_EQ(input_->GetBindings(kFire).primary->keys, std::vector<InputKey>{kKeyTab});
}

TEST_F(InputTest, TheSecondaryBindingFollowsTheCameraEntitysClass) {
  EXPECT_EQ(input_->GetBindings(kFire).secondary, nullptr);
  auto& vehicles = input_->VehicleBindings();
  // Sized before any address is taken, because a later resize could move the entries and leave the
  // compared pointers dangling.
  vehicles.resize(2);
  vehicles[0].name = "Characters";
  vehicles[1].name = "Aircraft";
  vehicles[1].bindings[static_cast<size_t>(kFire)].keys = {kKeyTab};
  Hold(*input_, kKeyTab);
  // With no controller class the first entry answers. It is also the fallback for a class that
  // matches no name, such as "Ground" below.
  EXPECT_EQ(input_->GetBindings(kFire).secondary,
            &vehicles[0].bindings[static_cast<size_t>(kFire)]);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
  // Matched without regard to letter case: "aircraft" finds the entry named "Aircraft".
  world_.controller = "aircraft";
  EXPECT_EQ(input_->GetBindings(kFire).secondary,
            &vehicles[1].bindings[static_cast<size_t>(kFire)]);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  world_.controller = "Ground";
  EXPECT_EQ(input_->GetBindings(kFire).secondary,
            &vehicles[0].bindings[static_cast<size_t>(kFire)]);
}

TEST_F(InputTest, ActionsOutsideTheTableAnswerNothing) {
  Hold(*input_, kKeyW);
  // One below the table, one just past its end and one far beyond. Action numbers index arrays, so
  // each entry point has to check the range itself.
  for (const int32_t action : {-1, kUserActionCount, 100000}) {
    EXPECT_FLOAT_EQ(input_->GetAction(action, false, true), 0.0f);
    EXPECT_FALSE(input_->GetActionDown(action, false, false));
    // The key is held, so the 0 comes from the invalid action alone.
    EXPECT_FLOAT_EQ(input_->EvaluateKey(kKeyW, false, 0.0f, action), 0.0f);
    EXPECT_FLOAT_EQ(input_->GetAxis(3, action, action, false, false), 0.0f);
    input_->DisableAction(action);
    EXPECT_EQ(input_->GetBindings(action).primary, nullptr);
  }
}

TEST_F(InputTest, DisabledBlockedAndDisabledActions) {
  Bind(*input_, kFire, kKeyW);
  Hold(*input_, kKeyW);
  // The kind is dropped when a key is disabled, so naming the pressed form of W also silences the
  // plain state query.
  input_->DisableKey(kKeyW | (input_key::kPressed << input_key::kKindShift));
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
  input_->Step(1016, 16);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  // A block outlasts the step, unlike the disabling above, which the step at 1016 has lifted.
  input_->BlockKey(kKeyW);
  input_->Step(1032, 16);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 0.0f);
  // Lifts the block but also releases the keys, so W has to be held again.
  input_->ResetModules();
  Hold(*input_, kKeyW, 1040);
  EXPECT_FLOAT_EQ(input_->GetAction(kFire, false, false), 1.0f);
  input_->DisableAction(kFire);
  EXPECT_FLOAT_EQ(input_->GetActionValueIfEnabled(kFire, false), 0.0f);
  input_->ClearDisabledActions();
  EXPECT_FLOAT_EQ(input_->GetActionValueIfEnabled(kFire, false), 1.0f);
}

TEST_F(InputTest, WithoutDevicesEveryQueryAnswersNothing) {
  // Gives each action a key that nobody presses. The cast keeps the low eight bits, so an action
  // from 256 on would share a code with an earlier one.
  for (int32_t action = 0; action < kUserActionCount; ++action)
    Bind(*input_, action, static_cast<uint8_t>(action));
  DummyInput dummy;
  for (uint32_t frame = 0; frame < 3; ++frame) {
    input_->Step(1000 + 16 * frame, 16);
    for (int32_t action = 0; action < kUserActionCount; ++action) {
      // DummyInput goes through the same interface, so it has to give the same empty answers as an
      // Input without devices.
      for (ActionQueries* queries :
           {static_cast<ActionQueries*>(input_.get()), static_cast<ActionQueries*>(&dummy)}) {
        EXPECT_EQ(queries->GetAction(action, true, true), 0.0f);
        EXPECT_FALSE(queries->GetActionDown(action, true, false));
        EXPECT_FALSE(queries->GetActionUp(action, false, false));
        EXPECT_EQ(GetActionAxis(*queries, 0, action, 0, true), 0.0f);
      }
    }
  }
  EXPECT_TRUE(input_->InitModules());
}

TEST_F(InputTest, EventsReachTheirQueues) {
  // More events than the keyboard queue holds. Each still returns 0, so a full queue is not
  // reported to the sender, and the count stops at the limit.
  for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(input_->OnEvent(zrn::RawKeyEvent(i, 1)), 0);
  EXPECT_EQ(input_->Keyboard().Queued(), InputModuleKeyboard::kMaxQueued);
  EXPECT_EQ(input_->OnEvent(zrn::MouseMoveEvent(3, 4)), 0);
  EXPECT_EQ(input_->OnEvent(zrn::GamepadEvent(GamepadState{})), 0);
  EXPECT_EQ(input_->Gamepad().Queued(), 1u);
}

TEST_F(InputTest, ThePlatformCallbacksRegisterAndGoWithTheObject) {
  const size_t before = ThePlatformCallbacks().Count();
  {
    Input input;
    // Building an Input registers two callbacks. The overlay's is not yet registered and needs its
    // own call.
    EXPECT_EQ(ThePlatformCallbacks().Count(), before + 2);
    EXPECT_FALSE(input.OverlayCallbackRegistered());
    input.RegisterOverlayCallback();
    EXPECT_TRUE(input.OverlayCallbackRegistered());
    // The overlay opening resets the modules and holds the gamepad a frame.
    world_.gameWindow = true;
    Hold(input, kKeyW);
    const uint8_t active = 1;
    ThePlatformCallbacks().Deliver(331, &active, sizeof(active));
    EXPECT_EQ(input.Keyboard().GetKeyState(kKeyW).down, 0);
    EXPECT_FALSE(input.FrameAcceptsGamepad());
    // These two arrive with no data and a size of 0, so they have to be handled without reading a
    // payload.
    ThePlatformCallbacks().Deliver(332, nullptr, 0);
    ThePlatformCallbacks().Deliver(304, nullptr, 0);
  }
  // Counted after the inner scope has destroyed the Input, so the overlay callback added later has
  // to be gone too.
  EXPECT_EQ(ThePlatformCallbacks().Count(), before);
}

TEST_F(InputTest, KeysDecodeIntoTheirParts) {
  // Fills nearly every part of a key at once, so a part read from the wrong bits would disturb
  // another.
  const InputKey key = 0x12 | (5u << input_key::kKindShift) | input_key::kSameDeviceCombo |
                       input_key::kDoubleTap | input_key::kMouse | input_key::kAnalogModifier |
                       (3u << input_key::kModifierShift);
  const DecodedKey decoded = Input::DecodeKey(key);
  EXPECT_EQ(decoded.code, 0x12u);
  EXPECT_EQ(decoded.kind, 5u);
  EXPECT_EQ(decoded.device, input_key::kMouse);
  EXPECT_TRUE(decoded.doubleTap);
  EXPECT_FALSE(decoded.analog);
  // The key stores only the code 3 for its modifier. The same-device flag gives the modifier the
  // key's own device, the mouse, and the analog-modifier flag adds the analog bit.
  EXPECT_EQ(decoded.modifier, 3u + input_key::kAnalog + input_key::kMouse);
  EXPECT_EQ(Input::SplitComboKey(key).main, (key & 0x18FFFu) + input_key::kMouse);
  EXPECT_EQ(Input::NormalizeKey(0x12 | input_key::kKeyboardMouseCombo), 0x12u + input_key::kMouse);
  // The mask keeps the low byte, where the code 0x12 sits, and clears the eight bits above it.
  EXPECT_EQ(Input::NormalizeKey(key), key & 0x7100FFu);
}

TEST_F(InputTest, TheNetworkQueriesAnswerFromTheInput) {
  Bind(*input_, kFire, kKeyW);
  InputNetworkQueries queries(*input_);
  // Asked before the key is held and again after it, so the queries have to read the live input
  // and not a copy made when they were built.
  EXPECT_EQ(queries.Digital(kFire), 0);
  Hold(*input_, kKeyW);
  EXPECT_FLOAT_EQ(queries.Analog(kFire), 1.0f);
  EXPECT_EQ(queries.Keyed(kFire, 0), 1);
  EXPECT_EQ(queries.Digital(kFire), 1);
  EXPECT_FLOAT_EQ(queries.QuantizedAnalog(kFire), 1.0f);
  // Not consumed: a second read answers the same.
  EXPECT_FLOAT_EQ(queries.Analog(kFire), 1.0f);
}

// Where a local input feeds the client's networked input, the recorded
// step carries what the input object answered.
TEST_F(InputTest, ALocalInputFeedsTheNetworkedInput) {
  Bind(*input_, kFire, kKeyW);
  Hold(*input_, kKeyW);
  InputNetworkQueries queries(*input_);
  NetworkInputLocal local(queries);
  EXPECT_FLOAT_EQ(local.Analog(kFire), 1.0f);
  EXPECT_EQ(local.Digital(kFire), 1);
  // Asked as well, so that an action queried with the answer 0 can be seen to stay out of the
  // record built below.
  EXPECT_FLOAT_EQ(local.Analog(kMoveForward), 0.0f);
  const InputBatch batch = local.BuildBatch(1);
  ASSERT_EQ(batch.records.size(), 1u);
  EXPECT_EQ(batch.records[0].analog.count(kFire), 1u);
  EXPECT_EQ(batch.records[0].analog.count(kMoveForward), 0u);
  EXPECT_EQ(batch.records[0].digital.count(kFire), 1u);
}

}  // namespace
