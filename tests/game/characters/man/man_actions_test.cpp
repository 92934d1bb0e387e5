// The move action and posture name tables: one row per value in order,
// then the terminating row every walk of a table stops at.

#include "game/characters/man/man_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_activity.h"
#include "game/characters/man/character_start_up.h"

namespace {

// Both name tables go through one loop, so each must keep the same layout: row i holds value i,
// and the row at index count holds -1 with an empty name. A value without a matching row yields
// that last row itself, compared here by address, so a caller gets a readable empty name instead
// of a null pointer.
TEST(ManActionNames, RowsAreInValueOrderAndEndWithTheTerminatingRow) {
  struct Table {
    const EnumNameRow* rows;
    int32_t count;
  } tables[] = {{ManActionNames(), kManActionCount}, {UpDegreeNames(), kUpDegreeCount}};
  for (const Table& table : tables) {
    for (int32_t i = 0; i < table.count; ++i) {
      EXPECT_EQ(table.rows[i].value, i);
      EXPECT_NE(std::string(table.rows[i].name), "") << i;
      EXPECT_EQ(table.rows[i].unused, nullptr);
    }
    EXPECT_EQ(table.rows[table.count].value, -1);
    EXPECT_STREQ(table.rows[table.count].name, "");
    EXPECT_EQ(&FindEnumNameRow(table.rows, table.count), &table.rows[table.count]) << "one past the last";
    EXPECT_EQ(&FindEnumNameRow(table.rows, -7), &table.rows[table.count]);
  }
  const std::pair<ManAction, const char*> fixed[] = {{ManAction::Stop, "Stop"},
                                                     {ManAction::StopRaised, "StopRaised"},
                                                     {ManAction::FastRaisedF, "FastRaisedF"},
                                                     {ManAction::Die, "Die"},
                                                     {ManAction::BaseballAttackHit, "BaseballAttackHit"},
                                                     {ManAction::DropItem, "DropItem"}};
  for (const auto& [action, name] : fixed) EXPECT_STREQ(ManActionName(action), name);
  // The loop above still passes when a value and its row are inserted together in the middle.
  // These fixed numbers fail then, because each later action would shift by one.
  EXPECT_EQ(static_cast<int32_t>(ManAction::Die), 76);
  EXPECT_EQ(static_cast<int32_t>(ManAction::BaseballAttackHit), 133);
  EXPECT_STREQ(FindEnumNameRow(UpDegreeNames(), static_cast<int32_t>(UpDegree::InVehicle)).name, "InVehicle");
}

TEST(CharacterStartUp, TheActivityStepRunsEarlyAndAnUnknownActivityClassMakesNothing) {
  EXPECT_EQ(CharacterActivityClassesInit().Priority(), 10);
  RegisterCharacterActivityClasses(ActivityClasses());
  // Registration has just run, so the empty result concerns this one name and not an empty
  // registry.
  EXPECT_FALSE(ActivityClasses().Create("GetInActivity"));
}

}  // namespace
