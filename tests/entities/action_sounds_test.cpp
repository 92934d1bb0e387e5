// Action sounds: the variants a name's class lists, the warnings of missing
// classes, the random choice with its tie and one object per name.

#include "entities/action_sounds.h"

#include <gtest/gtest.h>

#include "tests/entities/entity_fixtures.h"

namespace action_sounds_test {

class ActionSoundsTest : public entities_test::BankTest {
 protected:
  ActionSoundsTest() {
    // The configuration holds both kinds of gap: "Gone" is listed but has no class in CfgSounds,
    // and "Silent" has a class but no "sound" array. The first must warn, the second must not.
    UseConfig(R"(
      class CfgSounds {
        class Click { sound[] = {"click.wss", 1, 1, 20}; };
        class Clack { sound[] = {"clack.wss", 0.5, 1, 10}; };
        class Silent {};
      };
      class CfgActionSounds {
        class Three { sounds[] = {"Click", "Gone", "Clack"}; };
        class One { sounds[] = {"Click"}; };
        class Quiet { sounds[] = {"Silent"}; };
      };)");
  }
  // Counts recorded messages that contain the fragment, so a test can demand exactly one warning
  // and notice a repeated one.
  int Lines(const std::string& fragment) const {
    int lines = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::ErrorMessageLevel)) {
      if (text.find(fragment) != std::string::npos) ++lines;
    }
    return lines;
  }
};

TEST_F(ActionSoundsTest, MissingSoundClassesAreSkippedWithOneWarning) {
  const ActionSounds three("Three", &config_);
  // Three names are listed and two sounds remain; the gap closes and the order of the others is
  // kept.
  ASSERT_EQ(three.Sounds().Size(), 2);
  EXPECT_STREQ(three.Sounds()[0].name.CStr(), "click.wss");
  EXPECT_STREQ(three.Sounds()[1].name.CStr(), "clack.wss");
  EXPECT_EQ(Lines("unable to load Gone from CfgSounds"), 1);
  // A class without "sound" is left out silently.
  const ActionSounds quiet("Quiet", &config_);
  EXPECT_TRUE(quiet.Sounds().Empty());
  EXPECT_EQ(Lines("Silent"), 0);
  // An empty list and a null object both answer a sound with an empty name, so a caller gets a
  // value in either case.
  EXPECT_STREQ(GetRandomActionSound(&quiet, 0.3f).name.CStr(), "");
  EXPECT_STREQ(GetRandomActionSound(nullptr, 0.3f).name.CStr(), "");
}

TEST_F(ActionSoundsTest, TheChoiceIsUniformWithTheTieToTheEvenOne) {
  const ActionSounds one("One", &config_);
  for (const float x : {0.0f, 0.5f, 0.999f}) EXPECT_STREQ(one.GetRandomSound(x).name.CStr(), "click.wss");
  // "Three" yields two usable sounds here because "Gone" is dropped, so the choice is between
  // index 0 and index 1.
  const ActionSounds two("Three", &config_);
  struct Case {
    float x;
    const char* name;
  };
  // The expected names match rounding x * 2 - 0.5 to the nearest index: 0.5 gives 0.5, a tie that
  // goes to the even 0, while 0.51 gives 0.52 and so 1.
  for (const Case c : {Case{0.0f, "click.wss"}, Case{0.25f, "click.wss"}, Case{0.5f, "click.wss"},
                       Case{0.51f, "clack.wss"}, Case{0.99f, "clack.wss"}}) {
    SCOPED_TRACE(c.x);
    EXPECT_STREQ(two.GetRandomSound(c.x).name.CStr(), c.name);
  }
}

TEST_F(ActionSoundsTest, TheBankHandsOutOneObjectPerName) {
  ActionSoundsBank bank;
  // A name without a class still gets an object, just an empty one. Holding the reference keeps it
  // alive, so the pointer comparisons below are meaningful.
  const Ref<ActionSounds> missing = bank.New("Nowhere", &config_);
  EXPECT_TRUE(missing->Sounds().Empty());
  EXPECT_EQ(Lines("unable to load Nowhere from CfgActionSounds"), 1);
  // The same name in other letter case must find the existing object, and the warning count
  // staying at 1 shows that the configuration was not searched again with a second message.
  const Ref<ActionSounds> again = bank.New("NOWHERE", &config_);
  EXPECT_EQ(again.Get(), missing.Get());
  EXPECT_EQ(Lines("unable to load Nowhere from CfgActionSounds"), 1);
  EXPECT_NE(bank.New("One", &config_).Get(), missing.Get());
}

}  // namespace action_sounds_test
