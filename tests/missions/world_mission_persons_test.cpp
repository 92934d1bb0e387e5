// Diary records take the World's date.

#include <gtest/gtest.h>

#include "missions/tasks/diary.h"
#include "missions/world_mission_persons.h"
#include "world/game_globals.h"

namespace world_mission_persons_test {

TEST(WorldMissionPersons, RecordsAreDatedByTheWorldsDateClock) {
  WorldMissionPersons persons;
  MissionPersons* const before = InstallMissionPersons(&persons);
  const Clock saved = TheGameGlobals().dateClock;
  // 1 July 2008 at noon.
  constexpr int64_t kTicksPerSecond = 50;
  TheGameGlobals().dateClock.SetTicks(((31 + 29 + 31 + 30 + 31 + 30) * 86400 + 12 * 3600) * kTicksPerSecond, 2008);
  DiaryPage page(RString("Notes"), RString(""), RString(""));
  const DiaryRecord& record = *page.AddRecord(RString(""), RString("x"), nullptr, TSNone, nullptr, nullptr, true);
  EXPECT_EQ(record.date.tm_year, 108);
  EXPECT_EQ(record.date.tm_mon, 6);
  EXPECT_EQ(record.date.tm_hour, 12);
  TheGameGlobals().dateClock = saved;
  InstallMissionPersons(before);
}

}  // namespace world_mission_persons_test
