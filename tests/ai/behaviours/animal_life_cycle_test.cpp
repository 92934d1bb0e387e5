/*
 * Checks the daily schedule of animals and the choice of the zones their needs send them to.
 * Schedules are read from config text, with hours turned into fractions of a day; a cursor starts
 * on one activity and, given the time of day, moves on and reports the next need. A need maps to a
 * kind of zone, and a zone of that kind is picked from a territory, which is either listed by the
 * test or generated around a point on the test mesh. A last test covers replies and ids of
 * messages.
 */
#include "ai/behaviours/animal_life_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ai/agent/ai_names.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/animal_territories.h"
#include "config/param_file.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"
#include "tests/support/temp_dir.h"

namespace ambient_life_test {
namespace {

// Reading a schedule needs no AI world, so this fixture keeps just a folder and the parsed files
// and stays apart from AmbientLifeTest.
class LifeCycleScheduleTest : public ::testing::Test {
 protected:
  // The body is placed inside LifeCycleDayTime, but the loader is given the class around it and
  // finds the inner one itself. Each call writes a file of its own, so a test may load several
  // schedules.
  std::vector<zrn::LifeCycleActivity> Load(const std::string& dayTimeBody) {
    const std::string text = "class Template { class LifeCycleDayTime { " + dayTimeBody + " }; };\n";
    const std::string path = dir_.Write("schedule" + std::to_string(files_++) + ".cpp", text).string();
    auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
    EXPECT_EQ(config.Parse(path.c_str()), LSOK);
    return zrn::LoadLifeCycleSchedule(*config.FindClassByPath("Template"));
  }

  vorn::test::TempDir dir_;
  std::vector<std::unique_ptr<ParamFile>> configs_;
  int files_ = 0;
};

// Times are fractions of a day: 6 * kHour is 0.25, and 12 * kHour is noon at 0.5.
constexpr float kHour = 1.0f / 24.0f;

// Four of the seven entries count. "Act" is too short, "Grazing" is another word, and "Activation"
// differs only at the sixth letter, so it shows that the whole of "activi" is compared.
TEST_F(LifeCycleScheduleTest, EntriesBeginningWithActiviInAnyCaseAreActivitiesInOrder) {
  const std::vector<zrn::LifeCycleActivity> schedule =
      Load("class Activity1 { endTimeMin = 6; endTimeMax = 8; zoneType = \"Rest\"; stayInZone = 0; };"
           "class activist { endTimeMin = 12; endTimeMax = 12; zoneType = \"Water\"; };"
           "class Act { endTimeMin = 1; zoneType = \"Rest\"; };"
           "class Grazing { endTimeMin = 2; zoneType = \"Rest\"; };"
           "class ACTIVITIES { endTimeMin = 20; zoneType = \"HuntingGround\"; };"
           "class Activation { endTimeMin = 21; zoneType = \"Rest\"; };"
           "class Activity9 { endTimeMin = 22; zoneType = \"Meadow\"; };");
  ASSERT_EQ(schedule.size(), 4u);
  EXPECT_EQ(schedule[0].need, zrn::kNeedRest);
  EXPECT_FLOAT_EQ(schedule[0].endTimeMin, 6.0f * kHour);
  EXPECT_FLOAT_EQ(schedule[0].endTimeMax, 8.0f * kHour);
  EXPECT_FALSE(schedule[0].stayInZone);
  EXPECT_EQ(schedule[1].need, zrn::kNeedDrink);
  EXPECT_TRUE(schedule[1].stayInZone) << "staying is the default";
  EXPECT_EQ(schedule[2].need, zrn::kNeedFood);
  EXPECT_EQ(schedule[3].need, zrn::kNeedGraze) << "an unknown kind keeps graze";
  EXPECT_TRUE(Load("").empty());
}

TEST_F(LifeCycleScheduleTest, ASchedulesActivitiesAreCapped) {
  std::string body;
  // The count must stay above kMaxLifeCycleActivities, or the cap would never be reached. The
  // number in each name keeps the classes distinct.
  for (int i = 0; i < 70; ++i) body += "class Activity" + std::to_string(i) + " { endTimeMin = 1; };";
  EXPECT_EQ(Load(body).size(), zrn::kMaxLifeCycleActivities);
}

// Earliest and latest end are the same, which leaves no range to draw from and makes the end times
// exact. Needs run 0, 1, 2 and around again, so hours 6, 12 and 20 become graze, rest and drink.
std::vector<zrn::LifeCycleActivity> EndingAt(std::initializer_list<float> hours) {
  std::vector<zrn::LifeCycleActivity> schedule;
  zrn::AnimalNeed need = 0;
  for (const float hour : hours) {
    schedule.push_back({true, hour * kHour, hour * kHour, need});
    need = (need + 1) % 3;
  }
  return schedule;
}

TEST(LifeCycleCursorTest, StartTakesTheFirstActivityEndingLaterAndTheFirstWhenNoneDoes) {
  const auto schedule = EndingAt({6.0f, 12.0f, 20.0f});
  struct Case {
    float hour;
    int32_t index;
  };
  // The end must be strictly later than the time: at 12:00 the activity ending at 12:00 is already
  // over and index 2 is taken. At 23:00 all three have ended, so the first is taken.
  for (const Case row : {Case{23.0f, 0}, Case{3.0f, 0}, Case{7.0f, 1}, Case{12.0f, 2}, Case{19.9f, 2}}) {
    zrn::LifeCycleSchedule cursor;
    const zrn::AnimalNeed need = cursor.Start(schedule, row.hour * kHour);
    EXPECT_EQ(cursor.Index(), row.index) << row.hour;
    EXPECT_EQ(need, schedule[static_cast<size_t>(row.index)].need) << row.hour;
  }
}

TEST(LifeCycleCursorTest, AdvancingWrapsAndAnActivityEndingEarlierWaitsForMidnight) {
  const auto schedule = EndingAt({6.0f, 12.0f, 20.0f});
  zrn::LifeCycleSchedule cursor;
  // At 13:00 the ends at 6:00 and 12:00 have passed, so the cursor starts on the activity that
  // ends at 20:00.
  cursor.Start(schedule, 13.0f * kHour);
  ASSERT_EQ(cursor.Index(), 2);
  // No activity has the need -1, so the value compared after the first successful Advance must
  // have been written by it.
  zrn::AnimalNeed need = -1;
  EXPECT_FALSE(cursor.Advance(schedule, 19.0f * kHour, need));
  // 21:00: the last activity ended; the first ends at 6:00, earlier today.
  EXPECT_TRUE(cursor.Advance(schedule, 21.0f * kHour, need));
  EXPECT_EQ(cursor.Index(), 0);
  EXPECT_EQ(need, schedule[0].need);
  EXPECT_TRUE(cursor.WaitingForMidnight());
  // 23:30 is also past 6:00 on the clock. Without the wait, the activity that has just begun would
  // count as ended and be skipped.
  EXPECT_FALSE(cursor.Advance(schedule, 23.5f * kHour, need));
  EXPECT_EQ(cursor.Index(), 0);
  // After midnight the first runs until 6:00.
  EXPECT_FALSE(cursor.Advance(schedule, 1.0f * kHour, need));
  EXPECT_FALSE(cursor.WaitingForMidnight());
  // 6:30 is past the end at 6:00, so the cursor moves on. The next end, 12:00, is still ahead
  // today, so there is no midnight to wait for.
  EXPECT_TRUE(cursor.Advance(schedule, 6.5f * kHour, need));
  EXPECT_EQ(cursor.Index(), 1);
  EXPECT_FALSE(cursor.WaitingForMidnight());

  std::vector<std::string> lines;
  // The time goes in as a fraction of the day and is printed in hours. With the cursor on index 1,
  // the lines name its need, the need of index 2, and 12:00 as the end of the current activity.
  cursor.AddDebugLines(lines, schedule, 6.5f * kHour);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "LifeCycleSchedule - DayTime: 6.500");
  EXPECT_EQ(lines[1], "LifeCycleSchedule - Current activity: Rest");
  EXPECT_EQ(lines[2], "LifeCycleSchedule - Next activity: Drink");
  EXPECT_EQ(lines[3], "LifeCycleSchedule - Next travel: 12.000");
}

TEST(AnimalNeedTest, NamesOfNeeds) {
  // 4 comes right after the last real need and has a name of its own; 5 and -1 check that numbers
  // beyond either end still get a text.
  const std::map<zrn::AnimalNeed, std::string> names = {
      {0, "Graze"}, {1, "Rest"}, {2, "Drink"}, {3, "Food"}, {4, "Invalid need"}, {5, "No string"}, {-1, "No string"}};
  for (const auto& [need, name] : names) EXPECT_EQ(zrn::AnimalNeedName(need), name) << need;
}

// A null kind makes a zone without a name, marked by the id -1.
Ref<Territory::Zone> ZoneOf(const char* kind) {
  Ref<Territory::Zone> zone(new Territory::Zone);
  zone->kindId = kind != nullptr ? zrn::AINameId(kind) : -1;
  return zone;
}

TEST(TerritoryPickZoneTest, PicksAnotherZoneOfTheKindElseTheCurrentOneOfIt) {
  Territory territory;
  // By index: 0, 2 and 4 are grazing zones, 1 has no name and 3 is for rest. With zone 0 as the
  // current one, only 2 and 4 are left for grazing.
  for (const char* kind : std::initializer_list<const char*>{"Graze", nullptr, "Graze", "Rest", "Graze"}) territory.zones.push_back(ZoneOf(kind));
  const int32_t graze = zrn::AINameId("Graze");
  const int32_t rest = zrn::AINameId("Rest");
  const Ref<Territory::Zone>& current = territory.zones[0];
  std::map<const Territory::Zone*, int> picks;
  for (int i = 0; i < 300; ++i) ++picks[territory.PickZone(graze, current).Get()];
  EXPECT_EQ(picks.size(), 2u) << "the two other grazing zones";
  // An even choice gives each zone about 150 of the 300 picks. This test sets no seed, so the
  // bound is kept well below that.
  EXPECT_GT(picks[territory.zones[2].Get()], 100);
  EXPECT_GT(picks[territory.zones[4].Get()], 100);

  // The one resting zone is the current one: it is kept.
  EXPECT_EQ(territory.PickZone(rest, territory.zones[3]).Get(), territory.zones[3].Get());
  // An empty current zone is allowed and excludes nothing.
  EXPECT_EQ(territory.PickZone(rest, {}).Get(), territory.zones[3].Get());
  // Of another kind, or with no zone of the kind: none.
  EXPECT_EQ(territory.PickZone(zrn::AINameId("Water"), current), nullptr);
  // A zone without a name is never picked for a named kind.
  for (int i = 0; i < 50; ++i) EXPECT_NE(territory.PickZone(graze, {}).Get(), territory.zones[1].Get());
}

TEST(ChooseZoneForNeedTest, NeedsMapToKindsAndFallBackToTheFirstZone) {
  Territory territory;
  for (const char* kind : {"Rest", "Graze", "Water", "HuntingGround"}) territory.zones.push_back(ZoneOf(kind));
  struct Case {
    zrn::AnimalNeed need;
    bool foodHasZone;
    size_t zone;
  };
  // The last number is an index into the four zones above. Food reaches the hunting ground at 3
  // only when foodHasZone is set; otherwise it falls back to zone 0, as the unknown need 7 does.
  // Rest also gives 0, but through its own kind.
  const Case cases[] = {{zrn::kNeedGraze, false, 1}, {zrn::kNeedRest, false, 0}, {zrn::kNeedDrink, false, 2},
                        {zrn::kNeedFood, true, 3},   {zrn::kNeedFood, false, 0}, {7, true, 0}};
  for (const Case& row : cases) {
    EXPECT_EQ(zrn::ChooseZoneForNeed(territory, row.need, {}, row.foodHasZone).Get(), territory.zones[row.zone].Get())
        << row.need << " " << row.foodHasZone;
  }
  Territory grazeOnly;
  grazeOnly.zones.push_back(ZoneOf("Graze"));
  // There is no water zone here, so a thirsty animal is sent to the first zone. Only a territory
  // with no zones at all gives none.
  EXPECT_EQ(zrn::ChooseZoneForNeed(grazeOnly, zrn::kNeedDrink, {}, false).Get(), grazeOnly.zones[0].Get());
  EXPECT_EQ(zrn::ChooseZoneForNeed(Territory(), zrn::kNeedGraze, {}, false), nullptr);
}

class GeneratedTerritoryTest : public AmbientLifeTest {};

TEST_F(GeneratedTerritoryTest, EveryKindGetsAZoneOfTwentyToSeventyMetres) {
  const zrn::AIZoneKindIds& kinds = zrn::TheAINames().zoneKinds;
  const int32_t herbivores[] = {kinds.rest, kinds.graze, kinds.water};
  const Vector3 at(100.0f, 0.0f, 100.0f);
  // Radii and places are random, so the bounds are checked over many territories.
  for (int run = 0; run < 20; ++run) {
    const Ref<Territory> territory = zrn::GenerateTerritory(world_.get(), at, herbivores, std::nullopt, {});
    ASSERT_NE(territory, nullptr);
    ASSERT_EQ(territory->zones.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const Territory::Zone& zone = *territory->zones[i];
      // Zones come in the order of the kinds asked for, so a caller can tell them apart by index.
      EXPECT_EQ(zone.kindId, herbivores[i]);
      EXPECT_GE(zone.radius, 20.0f);
      EXPECT_LE(zone.radius, 70.0f);
      // The candidate lies 45 to 475 m out; the point is searched within 50 m.
      const float distance = std::hypot(zone.centre.x - at.x, zone.centre.z - at.z);
      EXPECT_GE(distance, 45.0f - 50.0f * std::sqrt(2.0f));
      // The search may shift a point by 50 m along x and z alike, about 70.7 m in all, which
      // allows up to about 545.7 m.
      EXPECT_LE(distance, 475.0f + 50.0f * std::sqrt(2.0f));
    }
    // Straight walks: every later zone is 40 to 500 m from those before.
    for (size_t i = 1; i < 3; ++i) {
      for (size_t j = 0; j < i; ++j) {
        // The test mesh measures walks as straight horizontal lines while pathLength is unset, so
        // this distance is the one the mesh reports for the pair.
        const float walk = std::hypot(territory->zones[i]->centre.x - territory->zones[j]->centre.x,
                                      territory->zones[i]->centre.z - territory->zones[j]->centre.z);
        EXPECT_GE(walk, 40.0f);
        EXPECT_LE(walk, 500.0f);
      }
    }
  }
  // Without a kind to place or a world to place it in there is no territory at all, rather than an
  // empty one.
  EXPECT_EQ(zrn::GenerateTerritory(world_.get(), at, {}, std::nullopt, {}), nullptr);
  EXPECT_EQ(zrn::GenerateTerritory(nullptr, at, herbivores, std::nullopt, {}), nullptr);
}

TEST_F(GeneratedTerritoryTest, AZoneThatCannotBeWalkedToStaysAtItsLastTry) {
  // No walk is ever complete, so no try for the second zone can succeed, and the limit of three
  // tries is what ends the search.
  mesh_.pathLength = [](const Vector3&, const Vector3&) -> std::optional<float> { return std::nullopt; };
  const int32_t kinds[] = {zrn::AINameId("Rest"), zrn::AINameId("Graze")};
  zrn::TerritoryGenerationParams params;
  params.tries = 3;
  const Ref<Territory> territory = zrn::GenerateTerritory(world_.get(), {}, kinds, params, {});
  ASSERT_NE(territory, nullptr);
  EXPECT_EQ(territory->zones.size(), 2u) << "placed or not, every kind has its zone";
}

TEST_F(AmbientLifeTest, AQueryToABehaviourThatDoesNotHandleItIsAnsweredFalse) {
  zrn::AIAgent& hen = Hen(HenTemplate());
  ASSERT_NE(hen.CurrentBehaviour(), nullptr);
  // The answer is read from the message object after it has been handled, so each query needs an
  // object of its own.
  zrn::AIMsgIsEating eating;
  zrn::AIMsgIsDrinking drinking;
  hen.CurrentBehaviour()->HandleMessage(eating);
  hen.CurrentBehaviour()->HandleMessage(drinking);
  EXPECT_FALSE(eating.reply);
  EXPECT_FALSE(drinking.reply);
  // Every message answers the id of its name.
  EXPECT_EQ(zrn::AIMsgSetTarget({}).GetId(), zrn::AINameId("SetTarget"));
  EXPECT_EQ(zrn::AIMsgLockAlertSystem(3).GetId(), zrn::AINameId("LockAlertSystem"));
  // The id can't be worked out from the class name by one rule: the two messages above drop the
  // prefix "AIMsg", this one keeps it, and the next uses another name altogether.
  EXPECT_EQ(zrn::AIMsgStartSafeMode().GetId(), zrn::AINameId("AIMsgStartSafeMode"));
  EXPECT_EQ(zrn::AIMsgHerbivoreSetCalmMode(0).GetId(), zrn::AINameId("AIBHLWHERBSetCalmMode"));
}

}  // namespace
}  // namespace ambient_life_test
