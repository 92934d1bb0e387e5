/*
 * Checks the names of the move modes in both directions, with reading that ignores case, and the
 * refusal of unknown names, null and values outside the modes.
 */
#include "vehicles/transport/move_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveMode, NamesTravelBothWaysAndUnknownNamesLeaveTheMode) {
  const std::pair<MoveMode, const char*> cases[] = {
      {MoveMode::Formation, "FORMATION"}, {MoveMode::Move, "MOVE"},       {MoveMode::Back, "BACK"},
      {MoveMode::Stop, "STOP"},           {MoveMode::Slow, "SLOW"},       {MoveMode::Forward, "FORWARD"},
      {MoveMode::Fast, "FAST"}};
  for (const auto& [mode, name] : cases) {
    EXPECT_STREQ(MoveModeName(mode), name);
    // Stop is only a starting value: for the six other modes the read must overwrite it to pass.
    MoveMode read = MoveMode::Stop;
    EXPECT_TRUE(MoveModeFromName(name, read)) << name;
    EXPECT_EQ(read, mode);
  }
  MoveMode kept = MoveMode::Slow;
  EXPECT_TRUE(MoveModeFromName("fast", kept));
  EXPECT_EQ(kept, MoveMode::Fast);
  // Both refusals must leave the Fast read just before.
  EXPECT_FALSE(MoveModeFromName("RUN", kept));
  EXPECT_FALSE(MoveModeFromName(nullptr, kept));
  EXPECT_EQ(kept, MoveMode::Fast);
  EXPECT_EQ(MoveModeName(static_cast<MoveMode>(7)), nullptr);
  EXPECT_EQ(MoveModeName(static_cast<MoveMode>(-1)), nullptr);
}

}  // namespace
