// The usage counters and the "appClosed" event they fill.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"
#include "services/telemetry/statistics_usage.h"

namespace statistics_usage_test {

// Renders the event to the JSON text directly, with fixed ids and key names, so the tests below
// need neither a service nor a server.
std::string AppClosedText(const StatisticsUsageCounters& counters, const AppClosedFacts& facts) {
  const StatisticsLib::StatItemEvent event = MakeAppClosedEvent(counters, facts);
  const StatisticsLib::StatisticsIdManager ids("DS_u", "s");
  return StatisticsLib::DirectEventText(StatisticsLib::StatEventContext(event.Impl(), &ids),
                                        {"name_event", "id_user", "id_session"});
}

TEST(AppClosedEvent, CountersAtZeroAreAllSentAndAnUnreadableDateIsLeftOut) {
  AppClosedFacts facts;
  facts.sessionSeconds = 0;
  // The date is left out altogether, not sent as null or empty, while an unknown country is sent
  // as "unknown". After the three ids the members stand in alphabetical order, and the comparison
  // depends on it.
  EXPECT_EQ(AppClosedText(StatisticsUsageCounters{}, facts),
            R"({"name_event":"appClosed","id_user":"DS_u","id_session":"s","amt_time_camera_1pv":0,)"
            R"("amt_time_camera_3pv":0,"amt_time_connected":0,"amt_time_session":0,"cnt_toggle_camera":0,)"
            R"("code_country":"unknown","num_version":62})");
}

TEST(AppClosedEvent, TheInstallDateIsSentLowerCased) {
  AppClosedFacts facts;
  facts.installDate = "2026-AB-01";
  EXPECT_NE(AppClosedText(StatisticsUsageCounters{}, facts).find(R"("date_install":"2026-ab-01")"),
            std::string::npos);
}

TEST(StatisticsUsageCounters, EachPeriodGoesToTheCameraThatWasInUse) {
  StatisticsUsageCounters counters;
  // The connection starts in third person. The flag of SwitchCamera tells whether first person is
  // switched to, so true at 4000 closes a third-person period. The flag of EndConnection is the
  // camera in use up to the end.
  counters.BeginConnection(1000);
  // Third person from 1 s to 4 s, then first person until 10 s, then third
  // person until the session ends at 12.5 s.
  counters.SwitchCamera(true, 4000);
  counters.SwitchCamera(false, 10000);
  counters.EndConnection(false, 12500);
  // Third person: 4000 - 1000 and 12500 - 10000. First person: 10000 - 4000. The two sums add up
  // to the connected time, 12500 - 1000.
  EXPECT_EQ(counters.ThirdPersonTime(), 3000u + 2500u);
  EXPECT_EQ(counters.FirstPersonTime(), 6000u);
  EXPECT_EQ(counters.ConnectedTime(), 11500u);
  EXPECT_EQ(counters.CameraToggles(), 2u);
  // Whole seconds go into the event.
  AppClosedFacts facts;
  const std::string text = AppClosedText(counters, facts);
  // Milliseconds are cut, not rounded: 5500 gives 5 and 11500 gives 11.
  EXPECT_NE(text.find(R"("amt_time_camera_3pv":5,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("amt_time_connected":11,)"), std::string::npos) << text;
}

TEST(StatisticsUsageCounters, APeriodAcrossTheTimersWrapStillCounts) {
  StatisticsUsageCounters counters;
  counters.BeginConnection(0xFFFFFC18u);  // 1 s before the wrap
  counters.EndConnection(true, 1000);
  // In unsigned 32-bit arithmetic 1000 - 0xFFFFFC18 is 2000: 1000 ms up to the wrap and 1000 after
  // it. A wider type or a comparison of start and end would break this.
  EXPECT_EQ(counters.ConnectedTime(), 2000u);
  EXPECT_EQ(counters.FirstPersonTime(), 2000u);
}

TEST(FileCreationDate, AMissingFileHasNoDate) {
  EXPECT_FALSE(FileCreationDate("/nonexistent/vorn_server").has_value());
}

TEST(FileCreationDate, AReadableDateIsTheYearMonthAndDay) {
  // Not every file system keeps a birth time: then there is no date at all.
  const std::optional<std::string> date = CurrentAppClosedFacts().installDate;
  if (date) {
    // Has to be an ASSERT, as the characters at 4 and 7 are read next. An example of the form is
    // 2026-01-31.
    ASSERT_EQ(date->size(), 10u) << *date;
    EXPECT_EQ((*date)[4], '-');
    EXPECT_EQ((*date)[7], '-');
  }
  EXPECT_EQ(CurrentAppClosedFacts().version, 62);
}

}  // namespace statistics_usage_test
