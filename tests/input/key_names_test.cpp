/*
 * Checks how input keys become display text and which mouse events count as a key press.
 * KeyNamesTest loads a small English string table and registers its ids, so GetKeyName can be
 * compared with exact texts. SpecialKeyTest feeds button presses and wheel values into an Input of
 * its own, then asks GetSpecialKeyPressed for the single key they amount to. The string ids are
 * globals, so the first fixture puts them back when a test ends.
 */
#include "input/key_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/stringtable/string_ids.h"
#include "input/input.h"
#include "tests/banks/stringtable/stringtable_fixture.h"
#include "tests/input/input_fixture.h"

namespace key_names_test {

class KeyNamesTest : public vorn::test::StringtableTest {
 protected:
  KeyNamesTest() {
    // The ids are copied before RegisterStringIds runs; a copy taken after it could not undo the
    // registration for later tests.
    for (int i = 0; i < StringIdCount(); ++i) saved_.push_back(*StringIdTable()[i].id);
    LoadData("Global",
             "LANGUAGE,English\nSTR_DIK_LCONTROL,Left Ctrl\nSTR_DIK_TAB,Tab\n"
             "STR_DIK_ESCAPE,Esc\nSTR_DIK_MEDIASELECT,Media\n"
             "STR_KEYBOARD_FORMAT_DOUBLE_TAP,2x %s\nSTR_MOUSE_FORMAT_DOUBLE_CLICK,%s twice %d\n"
             "STR_INPUT_DEVICE_MOUSE_0,Left button\nSTR_INPUT_DEVICE_MOUSE_WHEEL_DOWN,Wheel down\n",
             0, false);
    RegisterStringIds();
  }
  ~KeyNamesTest() override {
    for (int i = 0; i < StringIdCount(); ++i) *StringIdTable()[i].id = saved_[i];
  }

 private:
  std::vector<int32_t> saved_;
};

TEST_F(KeyNamesTest, KeysAreNamedByTheirDevice) {
  struct Case {
    InputKey key;
    const char* name;
  };
  // The expected texts show how a key is put together: 0x0F alone is Tab, 0x800F adds 0x8000 and
  // goes through the double tap format, and 0x1D in the top byte puts Left Ctrl in front. The
  // mouse format's %d has no argument and stays in the text as it is.
  const Case cases[] = {
      {0x1D00200F, "Left Ctrl + Tab"},
      {0x01, "Esc"},
      {0xED, "Media"},
      {0x800F, "2x Tab"},
      {0x59, ""},  // a scan code without a name
      {0x100000, "Left button"},
      {0x108000, "Left button twice %d"},
      {0x110005, "Wheel down"},
      {0x100008, ""},
      {0x500002, "Gamepad A"},
      {0x510005, "Gamepad RTrigger"},
      {0x50000E, ""},
      {0x300000, "Pad A"},
      {0x300017, "Pad Right Thumb Y Down"},
      {0x300018, ""},
      {0x200001, ""},  // a joystick
      {0x410001, ""},  // head tracking
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyName(c.key), c.name) << std::hex << c.key;
}

TEST(FillTextFormatTest, OnlyTheTextConversionIsFilled) {
  EXPECT_EQ(FillTextFormat("%s %n %x", "a"), "a %n %x");
  EXPECT_EQ(FillTextFormat("no conversion", "a"), "no conversion");
}

class SpecialKeyTest : public vorn::test::InputTestBase {
 protected:
  void Press(uint32_t button) {
    UpdateKeyState(input_->Mouse().Button(button), 1000, 16, 1000, true);
  }
  std::unique_ptr<Input> input_ = std::make_unique<Input>();
};

TEST_F(SpecialKeyTest, OneMouseEventAFrameIsTheKeyPressed) {
  struct Case {
    std::vector<uint32_t> buttons;
    float wheelUp;
    float wheelDown;
    int32_t key;
  };
  // Exactly one event gives a key; no event, two buttons, both wheel directions, or a button
  // together with the wheel give -1.
  const Case cases[] = {
      {{}, 0.0f, 0.0f, -1},       {{2}, 0.0f, 0.0f, 0x100002}, {{2}, 0.0f, 1.0f, -1},
      {{}, 0.0f, 1.0f, 0x110005}, {{}, 1.0f, 0.0f, 0x110004},  {{}, 1.0f, 1.0f, -1},
      {{0, 1}, 0.0f, 0.0f, -1},
  };
  for (const Case& c : cases) {
    // A new Input for each case keeps the buttons and wheel values of the previous case from
    // counting as further events.
    input_ = std::make_unique<Input>();
    for (const uint32_t button : c.buttons) Press(button);
    input_->Mouse().Axis(4).value = c.wheelUp;
    input_->Mouse().Axis(5).value = c.wheelDown;
    EXPECT_EQ(GetSpecialKeyPressed(*input_), c.key)
        << c.buttons.size() << " buttons, wheel " << c.wheelUp << " " << c.wheelDown;
  }
}

TEST_F(SpecialKeyTest, TheSpecialKeysAreOfferedInTheirOrder) {
  const std::vector<InputKey> keys(SpecialKeys().begin(), SpecialKeys().end());
  EXPECT_EQ(keys, (std::vector<InputKey>{0x100000, 0x108000, 0x1D, 0x110000, 0x110001, 0x110003,
                                         0x110002, 0x110004, 0x110005, 0x1D104000, 0x1D104001,
                                         0x1D104005, 0x1D104004}));
  for (const InputKey key : keys) EXPECT_TRUE(IsSpecialKeyAvailable(*input_, key));
  EXPECT_FALSE(IsSpecialKeyAvailable(*input_, 0x410000));
}

}  // namespace key_names_test
