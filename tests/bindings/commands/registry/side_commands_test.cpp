// Sides as scripts name, ask and compare them, over fixture entities.

#include <gtest/gtest.h>

#include <string>

#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/values/script_fixture_objects.h"

namespace vorn::test {
namespace {

// Evaluates side commands as script text and compares the printed answers, with fixture entities
// playing the world's objects. A test builds its entities as locals, passes each to Hold under a
// variable name, and then runs scripts that use those names. Hold also remembers the name, and
// TearDown sets every remembered variable to an empty value before the base class tears down, so
// no later test finds it in the default namespace. The names are kept as pointers and not copied,
// so they must live until TearDown, as string literals do.
class SideCommandsTest : public GameCommandsTest {
 protected:
  void Hold(const char* name, ScriptObject* object) {
    State().VarSet(name, GameValueFromObject(object), false, false, &DefaultNamespace());
    held_.push_back(name);
  }
  void TearDown() override {
    for (const char* name : held_)
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  FixtureObjectClasses classes_;
  std::vector<const char*> held_;
};

TEST_F(SideCommandsTest, TheNularsNameTheirNumbersAndCompareByThem) {
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"east", "EAST"},
      {"str west", "\"WEST\""},
      {"east != west", "true"},
      {"civilian == civilian", "true"},
      {"resistance == sideLogic", "false"},
      {"sideFriendly != sideEnemy", "true"},
      {"sideUnknown == sideUnknown", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  const char* const nulars[] = {"east",        "west",      "resistance",   "civilian",
                                "sideUnknown", "sideEnemy", "sideFriendly", "sideLogic"};
  // The position in the list is the expected side number: east is 0, west 1, resistance 2 and
  // sideLogic 7. Reordering the names breaks the check.
  for (int number = 0; number < 8; ++number) {
    const GameValue side = Run(nulars[number]);
    // Must stop the test on failure, because the cast below is valid only for a side value.
    ASSERT_EQ(side.GetType(), GameSide) << nulars[number];
    EXPECT_EQ(static_cast<const GameDataSide*>(side.GetData())->GetSide(), number);
  }
}

TEST_F(SideCommandsTest, AnObjectsSideFollowsItsFlagsAndItsCommander) {
  FixtureEntity soldier(TWest, {});
  FixtureEntity destroyed(TWest, {});
  // Built with TWest like the soldier, so the flag alone turns WEST into CIV.
  destroyed.destroyed = true;
  FixtureEntity eastUnit(TEast, {});
  FixtureBrain eastCommander;
  eastCommander.person = &eastUnit;
  FixtureEntity car(TGuerrila, {});
  // The car itself is TGuerrila, so the answer EAST can come only from the person of this brain.
  car.brain = &eastCommander;
  FixtureBrain captiveBrain;
  captiveBrain.captive = 1;
  FixtureEntity captive(TWest, {});
  captive.brain = &captiveBrain;
  FixtureTree tree;
  Hold("sideSoldier", &soldier);
  Hold("sideDestroyed", &destroyed);
  Hold("sideCar", &car);
  Hold("sideCaptive", &captive);
  Hold("sideTree", &tree);
  // A variable holding a null object, not an undefined variable, so the command really gets an
  // object operand and answers UNKNOWN.
  Hold("sideNull", nullptr);

  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"side sideSoldier", "WEST"},
      // Only the destroyed flag makes a civilian.
      {"side sideDestroyed", "CIV"},
      // A vehicle answers its commander's side.
      {"side sideCar", "EAST"},
      // A captive is a civilian, not a friend.
      {"side sideCaptive", "CIV"},
      {"side sideTree", "UNKNOWN"},
      {"side sideNull", "UNKNOWN"},
      {"west == side sideNull", "false"},
      {"sideUnknown == side sideNull", "true"},
      {"west == side sideTree", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
}

}  // namespace
}  // namespace vorn::test
