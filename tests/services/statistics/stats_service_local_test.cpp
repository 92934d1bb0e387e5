// The local statistics log: one readable block per event, items indented by
// their depth, the file written through after every event and started
// empty by every run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/local/stats_data_item_local.h"
#include "services/statistics/stats_services/local/stats_service_local.h"
#include "tests/services/statistics/stats_log_capture.h"
#include "tests/support/temp_dir.h"

namespace stats_service_local_test {

using namespace StatisticsLib;
using vorn::test::TempDir;

// Built from the service's own length constant, so the expected blocks follow a change of that
// length.
const std::string kSeparator(kStatsLocalSeparatorLength, '-');

class StatsLocalTest : public ::testing::Test {
 protected:
  // Service() reads settings_ when it is called, so a test that needs another path must change
  // localFilePath before that.
  StatsLocalTest() { settings_.localFilePath = dir_.File("stats.log").string(); }

  std::unique_ptr<StatsServiceLocal> Service() {
    // 2024-03-05 14:07:09 UTC; the test runs in the process's zone, so the
    // expected time line is formatted the same way.
    return std::make_unique<StatsServiceLocal>(settings_, [] { return time_t{1709647629}; });
  }
  // Builds the expected time line from the same instant the injected clock returns. With the zone
  // at UTC it reads "Time: 2024-03-05 14:07:09.000".
  static std::string TimeLine() {
    const time_t when = 1709647629;
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence 124 + 1900 = 2024 and 2 + 1 = 3. The clock
    // gives whole seconds, so the milliseconds are a fixed .000.
    std::snprintf(text, sizeof text, "Time: %d-%02d-%02d %02d:%02d:%02d.000", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
  }
  std::string Log() const { return TempDir::Read(dir_.File("stats.log")); }

  vorn::test::StatsLogCapture log_;
  TempDir dir_;
  StatisticsSettings settings_;
  StatisticsIdManager ids_{"u1", "s1"};
};

TEST_F(StatsLocalTest, TheExampleEventIsASevenLineBlock) {
  StatItemEvent event("PlayerConnect");
  event.AddIntItem("kills", 3);
  event.AddTextItem("name", "ab", false);
  auto service = Service();
  ASSERT_TRUE(service->HasFile());
  EXPECT_TRUE(service->SendEvent(StatEventContext(event.Impl(), &ids_)));
  // The log is read while the service is still alive, so text held back until the file closes
  // would fail here. The seven lines are name, user, session, time, two items and the separator.
  EXPECT_EQ(Log(), "EventName: PlayerConnect\nUserId: u1\nSessionId: s1\n" + TimeLine() +
                       "\n\tkills : 3\n\tname : ab\n" + kSeparator + "\n")
      << "on disk as soon as the event is written";
}

TEST_F(StatsLocalTest, NoItemsLeaveAnEmptyLineAndAnEmptyUserIdItsBareLine) {
  const StatItemEvent event("Quiet");
  StatisticsIdManager noUser("", "s2");
  auto service = Service();
  service->SendEvent(StatEventContext(event.Impl(), &noUser));
  // The time line's own line break is followed by a second one where the items would stand, so a
  // block without items still has a line between time and separator.
  EXPECT_EQ(Log(), "EventName: Quiet\nUserId: \nSessionId: s2\n" + TimeLine() + "\n\n" + kSeparator +
                       "\n");
}

TEST_F(StatsLocalTest, ANestedObjectIsIndentedOneTabMore) {
  StatItemEventImpl event("Moved");
  auto position = std::make_shared<StatItemObjectImpl>();
  position->AddItem("x", std::make_shared<StatItemInt>(1));
  position->AddItem("y", std::make_shared<StatItemInt>(2));
  event.AddItem("pos", position);
  event.AddItem("speed", std::make_shared<StatItemText>("fast", false));
  std::string block;
  // The item writes into a string here, which checks the layout without a service or a file.
  StatsDataItemLocal item(&block, [] { return time_t{1709647629}; });
  item.SendEvent(StatEventContext(&event, &ids_));
  EXPECT_EQ(block, "EventName: Moved\nUserId: u1\nSessionId: s1\n" + TimeLine() +
                       "\n\tpos : \n\t\tx : 1\n\t\ty : 2\n\tspeed : fast\n" + kSeparator + "\n");
}

TEST_F(StatsLocalTest, EveryRunStartsFromAnEmptyFile) {
  const StatItemEvent event("First");
  // The temporary service is destroyed at the end of this statement, so the first run is over
  // before the second service opens the same path.
  Service()->SendEvent(StatEventContext(event.Impl(), &ids_));
  ASSERT_NE(Log().find("EventName: First"), std::string::npos);
  auto second = Service();
  // The file is emptied when the service is created, before the second run sends anything.
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(log_.Has("StatsServiceLocal: Created statistics log file " + settings_.localFilePath));
}

TEST_F(StatsLocalTest, WithoutAFileEveryEventIsRefused) {
  // The folder is not created beforehand, so opening the file fails. The service object still
  // exists and reports the failure through HasFile and SendEvent.
  settings_.localFilePath = dir_.File("missing-folder/stats.log").string();
  auto service = Service();
  EXPECT_FALSE(service->HasFile());
  EXPECT_TRUE(log_.Has("StatsServiceLocal: Failed to create statistics log file " +
                       settings_.localFilePath));
  const StatItemEvent event("E");
  EXPECT_FALSE(service->SendEvent(StatEventContext(event.Impl(), &ids_)));
  EXPECT_FALSE(service->SendEvent(StatEventContext(event.Impl(), &ids_)));
  // The two refused events account for both assert entries, so the failed creation above is logged
  // at another level.
  EXPECT_EQ(log_.At(StatsLogAssert).size(), 2u) << "one report per event";
}

}  // namespace stats_service_local_test
