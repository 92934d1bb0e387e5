// "playerSide": the global player side, which selecting a person as the
// player sets from that person's unit.

#include <gtest/gtest.h>

#include <string>

#include "entities/person.h"
#include "tests/bindings/commands/registry/armed_unit_fixture.h"
#include "world/game_globals.h"
#include "world/world_brains.h"

namespace vorn::test {
namespace player_side_commands_test {
namespace {

using armed_unit_fixture::Interpreter;

// Every unit is of the west side.
class WestBrains final : public WorldBrains {
 public:
  // A fixed side, different from the 4 the selection test starts with, so a changed player side
  // can only have come from the unit.
  int32_t UnitSide(const Entity&) override { return 1; }
};

class PlayerSideCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  // The brains are installed before the person is created and stay in force until the destructor
  // puts the previous ones back.
  PlayerSideCommandsTest() : previousBrains_(InstallWorldBrains(&brains_)) {
    person_ = new Person(nullptr, unitType_.Get(), CreationRecord{});
    Set("someone", person_.Get());
  }
  ~PlayerSideCommandsTest() override {
    Interpreter::State().VarSet("someone", GameValue(), false, false, &DefaultNamespace());
    // The script global is emptied and the person released while brains_ is still installed; the
    // player side then returns to 4, which scripts read as unknown.
    person_ = nullptr;
    InstallWorldBrains(previousBrains_);
    TheGameGlobals().playerSide = 4;
  }

  // Has to stay above previousBrains_: members are initialised in declaration order, and that
  // one's initialiser installs the address of this object.
  WestBrains brains_;
  WorldBrains* previousBrains_;
  Ref<Person> person_;
};

TEST_F(PlayerSideCommandsTest, TheGlobalPlayerSideAnswersAsASideAndAnyOtherNumberIsUnknown) {
  struct Case {
    int32_t side;
    const char* answer;
  };
  const Case cases[] = {{0, "EAST"},    {1, "WEST"},     {3, "CIV"},
                        {4, "UNKNOWN"}, {-1, "UNKNOWN"}, {77, "UNKNOWN"}};
  for (const Case& c : cases) {
    TheGameGlobals().playerSide = c.side;
    // Text keeps the quotes of a string value, so the expected answer is wrapped in them too.
    EXPECT_EQ(Text("str playerSide"), std::string("\"") + c.answer + "\"") << c.side;
  }
}

TEST_F(PlayerSideCommandsTest, SelectingAPlayerGivesThePlayerSideOfItsUnit) {
  // Starts from unknown, so the 1 found afterwards shows that selectPlayer wrote the global.
  TheGameGlobals().playerSide = 4;
  EXPECT_EQ(Text("selectPlayer someone; playerSide == west"), "true");
  EXPECT_EQ(TheGameGlobals().playerSide, 1);
}

}  // namespace
}  // namespace player_side_commands_test
}  // namespace vorn::test
