/*
 * Checks the small tables and records around a World: enum names looked up both ways, the defaults
 * of a fresh intel, the slot holding the current mission, the dummy mission's answers and the
 * growing category table. The cases build their own objects, except that the current mission is
 * shared by the whole program. Its test therefore expects a dummy at the start and installs one
 * again at the end. The dummy mission is given no World, yet the mode set on it shows up in the
 * one the test has constructed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "missions/records/arcade_intel.h"
#include "tests/world/counted_mission.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/entity_category_table.h"
#include "world/world_enums.h"
#include "world/world_mission.h"

namespace vorn::test {
namespace {

TEST(WorldEnumsTest, LookupsByValueAndByName) {
  struct Case {
    const EnumName* table;
    int32_t value;
    const char* name;
  };
  // Lookup goes by the stored value, not by array position, so -1 is a valid combat mode but lies
  // outside the mission end modes. A value that no row holds gives an empty string.
  const Case byValue[] = {
      {GetMissionEndModeNames(), 0, "CONTINUE"}, {GetMissionEndModeNames(), 9, "END6"},
      {GetMissionEndModeNames(), 10, ""},        {GetMissionEndModeNames(), -1, ""},
      {GetCombatModeNames(), -1, "NO CHANGE"},   {GetCombatModeNames(), 3, "YELLOW"},
      {GetSaveKindNames(), 2, "Continue"},       {GetSaveKindNames(), 8, ""},
  };
  for (const Case& c : byValue) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(EnumNameTable::GetName(c.table, c.value).CStr(), c.name);
  }
  // Names match whatever their case. An empty name is not found, so the empty string returned for
  // an unknown value does not lead back to a value.
  const Case byName[] = {
      {GetMissionEndModeNames(), 1, "killed"},
      {GetMissionEndModeNames(), EnumNameTable::kNotFound, "nobody"},
      {GetMissionEndModeNames(), EnumNameTable::kNotFound, ""},
      {GetCombatModeNames(), 3, "yellow"},
      {GetCombatModeNames(), -1, "No Change"},
      {GetSaveKindNames(), 7, "USERSAVE6"},
  };
  for (const Case& c : byName) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnumNameTable::GetValue(c.table, c.name), c.value);
  }
  EXPECT_STREQ(MissionEndModeName(10).CStr(), "");
  EXPECT_EQ(MissionEndModeValue("killed"), 1);
  // The smallest int32_t is written as a subtraction because 2147483648 does not fit in an int, so
  // negating that literal would give a wider type.
  EXPECT_EQ(MissionEndModeValue("unknown"), -2147483647 - 1);
  // The brackets here index by array position, whereas the lookups above go by the stored value.
  EXPECT_STREQ(static_cast<const char*>(GetSaveKindNames()[3].extra), "save2.");
  EXPECT_STREQ(static_cast<const char*>(GetCombatModeNames()[4].extra), "STR_CONTACT");
}

TEST(ArcadeIntelTest, AFreshIntelHasTheDefaultDateAndWeather) {
  const ArcadeIntel intel;
  EXPECT_FLOAT_EQ(intel.startWeather, 0.5f);
  EXPECT_FLOAT_EQ(intel.startFog, 0.0f);
  EXPECT_FLOAT_EQ(intel.startWind, 0.1f);
  EXPECT_FLOAT_EQ(intel.forecastWeather, 0.5f);
  EXPECT_FLOAT_EQ(intel.forecastFog, 0.0f);
  EXPECT_FLOAT_EQ(intel.forecastWind, 0.1f);
  EXPECT_FLOAT_EQ(intel.viewDistance, 0.0f);
  EXPECT_EQ(intel.year, 1985);
  EXPECT_EQ(intel.month, 5);
  EXPECT_EQ(intel.day, 10);
  EXPECT_EQ(intel.hour, 7);
  EXPECT_EQ(intel.minute, 30);
}

using vorn::test::CountedMission;

TEST(CurrentMissionTest, InstallingDeletesThePreviousMissionButNeverTheCurrentOne) {
  EXPECT_EQ(CurrentMission().GetId(), 0);
  EXPECT_TRUE(CurrentMission().IsEmpty());
  int deleted = 0;
  // The mission writes to the local counter when it is deleted, so it has to be replaced before
  // this test returns.
  InstallCurrentMission(std::make_unique<CountedMission>(deleted));
  ASSERT_EQ(CurrentMission().GetId(), 7);
  // For the length of this call two owners hold the same object. Installing has to notice that and
  // keep it; deleting the previous mission as usual would leave the slot dangling.
  InstallCurrentMission(std::unique_ptr<IMission>(&CurrentMission()));
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(CurrentMission().GetId(), 7);
  InstallCurrentMission(std::make_unique<DummyMission>());
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(CurrentMission().GetId(), 0);
}

TEST(DummyMissionTest, AnswersNothingAndStoresOnlyTheMode) {
  WorldSeams seams;
  // Must exist before SetMode is called below, which reaches it without being handed a World.
  World world(nullptr, false, &seams.clock);
  DummyMission mission;
  AutoArray<VehicleInit> inits;
  mission.CreateVehicles(inits, World::kModeNetware);
  EXPECT_TRUE(inits.Empty());
  EXPECT_FALSE(mission.Load("mission.sqm", "Mission"));
  EXPECT_TRUE(mission.ReadAddons("mission.sqm", {}));
  EXPECT_TRUE(mission.GetAddons().Empty());
  const ArcadeIntel intel = mission.GetIntel();
  EXPECT_EQ(intel.year, ArcadeIntel().year);
  // The server's mission cycle passes the networked mode, which makes the
  // server simulate once its local client is in game.
  mission.SetMode(World::kModeNetware);
  EXPECT_EQ(world.Mode(), World::kModeNetware);
  EXPECT_TRUE(world.IsSimulationEnabled());
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

TEST(EntityCategoryTableTest, ANewNameGrowsTheSquareTableKeepingItsValues) {
  EntityCategoryTable table;
  ASSERT_EQ(table.Count(), 1);
  // The empty name holds id 0 from the start, so the first real name gets id 1.
  EXPECT_EQ(table.Find(""), 0);
  const int32_t food = table.Category("Food");
  EXPECT_EQ(food, 1);
  table.SetValue(0, 1, 5);
  table.SetValue(1, 1, 7);
  // In a flat row-by-row array, cell (1, 1) sits at offset 3 with two categories and at offset 4
  // with three. Growing must therefore move values by their pair of ids, which the checks on 5 and
  // 7 below confirm.
  const int32_t tools = table.Category("tools");
  EXPECT_EQ(tools, 2);
  EXPECT_EQ(table.Category("FOOD"), food);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Value(0, 1), 5);
  EXPECT_EQ(table.Value(1, 1), 7);
  EXPECT_EQ(table.Value(2, 2), 0);
  EXPECT_EQ(table.Value(1, 2), 0);
  // Ids outside the table are neither read nor written.
  table.SetValue(3, 0, 9);
  table.SetValue(-1, 0, 9);
  EXPECT_EQ(table.Value(3, 0), 0);
  EXPECT_EQ(table.Value(0, -1), 0);
  table.Reset();
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Find("food"), DynEnum::kNotFound);
  EXPECT_EQ(table.Value(0, 0), 0);
}

}  // namespace
}  // namespace vorn::test
