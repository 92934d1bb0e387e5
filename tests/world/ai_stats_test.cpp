// The mission statistics' save form.

#include <gtest/gtest.h>

#include <memory>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/time.h"
#include "world/ai_stats.h"

namespace ai_stats_test {

// The result refers into the tree behind the archive's current class, which must be a
// ParamClassEntry, so the test keeps the save alive until loading is over.
ParamClass& SavedTree(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

std::unique_ptr<ParamArchiveLoadEntry> LoadingFrom(ParamClass& root) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(1);
  return load;
}

TEST(AIStatsTest, TheMissionsStartIsSavedRelativeToTheGameTime) {
  const Time previous = GlobalGameTime;
  // The start lies 100000 - 40000 = 60000 ms in the past. That gap is kept, so loading at 3700000
  // gives 3640000. The game time is shared by the whole process, hence the old value put back at
  // the end.
  GlobalGameTime = Time(100000);
  AIStats stats;
  stats.mission.start = Time(40000);
  ParamArchiveSave save(1);
  ASSERT_EQ(stats.Serialize(save), LSOK);
  // An hour later the start lies as far behind the game time.
  GlobalGameTime = Time(3700000);
  AIStats loaded;
  ASSERT_EQ(loaded.Serialize(*LoadingFrom(SavedTree(save))), LSOK);
  EXPECT_EQ(loaded.mission.start.Milliseconds(), 3640000);
  loaded.StampCalendarStart();
  EXPECT_GT(loaded.mission.calendarStart, 0);
  GlobalGameTime = previous;
}

}  // namespace ai_stats_test
