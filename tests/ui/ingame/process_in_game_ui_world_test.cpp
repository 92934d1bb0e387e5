// The in-game UI's view of the process: difficulty flags by name (case
// ignored, an unknown name off), texts no table holds kept as their ids,
// and no ground without a landscape.
#include "ui/ingame/process_in_game_ui_world.h"

#include <gtest/gtest.h>

#include "app/difficulty.h"
#include "unitai/ai_agent.h"

namespace {

TEST(ProcessInGameUIWorld, AnswersFromTheDifficultyTheLandscapeAndTheStringTables) {
  const ProcessInGameUIWorld world;
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    EXPECT_EQ(world.DifficultyFlag(kDifficultyFlagNames[index]),
              TheDifficultySettings().GetDifficultyFlag(index))
        << kDifficultyFlagNames[index];
  }
  EXPECT_FALSE(world.DifficultyFlag("NoSuchFlag"));
  EXPECT_FALSE(world.DifficultyFlag(nullptr));
  EXPECT_GE(world.DifficultyIndex(), 0);
  EXPECT_STREQ(world.Localize("STR_NO_TABLE_HOLDS_THIS").CStr(), "STR_NO_TABLE_HOLDS_THIS");
  EXPECT_FALSE(world.SurfaceHeight(10.0f, 10.0f).has_value()) << "no landscape in this process";
}

// The unit's own relations answer; a side number past the known ones is
// neither friend nor enemy (a unit without a person befriends every side).
TEST(ProcessInGameUIWorld, SideRelationsAreTheUnitsOwn) {
  const ProcessInGameUIWorld world;
  const AIAgent unit(nullptr);
  EXPECT_TRUE(world.IsFriendly(unit, 1));
  EXPECT_FALSE(world.IsEnemy(unit, 1));
  for (const int32_t side : {-1, 8, 1000}) {
    EXPECT_FALSE(world.IsFriendly(unit, side)) << side;
    EXPECT_FALSE(world.IsEnemy(unit, side)) << side;
  }
}

TEST(ProcessInGameUIWorld, InstallingItReplacesTheStandIn) {
  const InGameUIWorld* const before = &TheInGameUIWorld();
  InstallProcessInGameUIWorld();
  EXPECT_NE(&TheInGameUIWorld(), before);
  EXPECT_NE(dynamic_cast<const ProcessInGameUIWorld*>(&TheInGameUIWorld()), nullptr);
  InstallInGameUIWorld(nullptr);
  EXPECT_EQ(&TheInGameUIWorld(), before);
}

}  // namespace
