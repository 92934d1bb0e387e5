// The in-game UI's view of the process: difficulty flags by name (case
// ignored, an unknown name off), texts no table holds kept as their ids,
// and no ground without a landscape.
#include "ui/ingame/process_in_game_ui_world.h"

#include <gtest/gtest.h>

#include "app/difficulty.h"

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

TEST(ProcessInGameUIWorld, InstallingItReplacesTheStandIn) {
  const InGameUIWorld* const before = &TheInGameUIWorld();
  InstallProcessInGameUIWorld();
  EXPECT_NE(&TheInGameUIWorld(), before);
  EXPECT_NE(dynamic_cast<const ProcessInGameUIWorld*>(&TheInGameUIWorld()), nullptr);
  InstallInGameUIWorld(nullptr);
  EXPECT_EQ(&TheInGameUIWorld(), before);
}

}  // namespace
