// The statistics library's events, items, ids and services: keys in byte
// order with one item each, the lower-case flag, the ids an event is sent
// with, the services made from the settings, and a log funnel that never
// lets a secret through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_service.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_api.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"
#include "services/statistics/stats_services/statistics_services.h"
#include "tests/services/statistics/stats_log_capture.h"

namespace statistics_api_test {

using namespace StatisticsLib;

// Reads the keys in the order the implementation holds them, so a comparison also checks the
// sorting.
std::vector<std::string> Keys(const StatItemEvent& event) {
  std::vector<std::string> keys;
  for (const auto& [key, item] : event.Impl()->Items()) keys.push_back(key);
  return keys;
}

// The event's compact direct document without ids.
std::string Text(const StatItemEvent& event) {
  // Of the three key names only n, for the event's name, appears in the expected texts, since
  // without an id manager there are no ids to write.
  const StatEventContext context(event.Impl(), nullptr);
  return DirectEventText(context, {"n", "u", "s"});
}

// Byte order puts B (0x42) before a (0x61) and b (0x62). Adding b a second time replaces 1 by 3
// instead of adding an item, and the event's name precedes the sorted items.
TEST(StatItemEventTest, KeysAreInByteOrderWithTheLastItemOfEach) {
  vorn::test::StatsLogCapture log;
  StatItemEvent event("E");
  event.AddIntItem("b", 1);
  event.AddIntItem("a", 2);
  event.AddIntItem("b", 3);
  event.AddIntItem("B", 4);
  EXPECT_EQ(Keys(event), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(Text(event), R"({"n":"E","B":4,"a":2,"b":3})");
}

// An empty key, a null key and a null value are each refused with one report, three in all, and
// nothing is stored. In a report the failed condition follows the method's name with no separator,
// and the path and number are compared too.
TEST(StatItemEventTest, AnEmptyKeyIsRefusedAndReported) {
  vorn::test::StatsLogCapture log;
  StatItemEvent event("E");
  event.AddIntItem("", 1);
  event.AddTextItem(nullptr, "x", false);
  EXPECT_TRUE(event.Impl()->Items().empty());
  StatItemObjectImpl object;
  EXPECT_FALSE(object.AddItem("k", nullptr));
  const std::vector<std::string> reports = log.At(StatsLogAssert);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0],
            "Source\\StatsItems\\StatsValues\\StatItemObjectImpl:32 - "
            "StatisticsLib::StatItemObjectImpl::AddItemkey.length() > 0");
  EXPECT_EQ(reports[2],
            "Source\\StatsItems\\StatsValues\\StatItemObjectImpl:31 - "
            "StatisticsLib::StatItemObjectImpl::AddItemvalue");
}

// The item kept comes first although it was added second, since items are sorted by key.
TEST(StatItemEventTest, TheLowerCaseFlagLowersTheText) {
  vorn::test::StatsLogCapture log;
  StatItemEvent event("E");
  event.AddTextItem("lower", "AbC", true);
  event.AddTextItem("kept", "AbC", false);
  EXPECT_EQ(Text(event), R"({"n":"E","kept":"AbC","lower":"abc"})");
}

TEST(StatEventContextTest, WithoutIdManagerTheIdsAreEmptyAfterOneReportEach) {
  vorn::test::StatsLogCapture log;
  const StatItemEvent event("Lonely");
  const StatEventContext context(event.Impl(), nullptr);
  EXPECT_EQ(context.GetUserId(), "");
  EXPECT_EQ(context.GetSessionId(), "");
  // One report for each getter called above; the second is recognised by its number alone.
  const std::vector<std::string> reports = log.At(StatsLogAssert);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0],
            "Source\\StatsAPI\\StatEventContext:28 - StatisticsLib::StatEventContext::GetUserIdEvent "
            "Lonely has no userId set and internal id manager is not initialized, the event will be "
            "sent with empty userId");
  EXPECT_NE(reports[1].find(":43 - "), std::string::npos);
  EXPECT_TRUE(context.IsTargetService(ServiceBatch));
  EXPECT_TRUE(context.IsTargetService(ServiceDirect)) << "a new event targets every service";

  // A context without an event still answers: it falls back to a fixed name and does not target
  // the direct service, which a new event does.
  const StatEventContext none(nullptr, nullptr);
  EXPECT_EQ(none.EventName(), "unknown");
  EXPECT_FALSE(none.IsTargetService(ServiceDirect));
}

TEST(StatisticsIdManagerTest, SessionIdsAndBufferSizes) {
  vorn::test::StatsLogCapture log;
  // A session id passed in is kept as it is; an empty one, as below, makes the manager derive one
  // from the user id and the clock.
  const StatisticsIdManager given("user", "session-7");
  EXPECT_EQ(given.SessionId(), "session-7");

  // A fixed clock makes the id repeatable. Its 20 SHA-1 bytes are written as 40 lower-case hex
  // digits.
  StatisticsIdManager made("user", "", [] { return time_t{1709647629}; });
  const std::string& id = made.SessionId();
  EXPECT_EQ(id.size(), 40u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  // SHA-1 of "user" and the time's 8 little-endian bytes.
  StatisticsIdCalculator reference;
  reference.Feed("user", 4);
  // 1709647629 is 0x65E7270D, stored lowest byte first and padded with zeros to 8 bytes.
  const uint8_t timeBytes[8] = {0x0D, 0x27, 0xE7, 0x65, 0, 0, 0, 0};
  reference.Feed(timeBytes, sizeof timeBytes);
  EXPECT_EQ(id, reference.Digest());

  // The return value is the size needed with the terminator, 4 + 1 = 5, whether or not the copy
  // was made, so a caller has to compare it with the buffer's size. The x filling would reveal a
  // copy into the short buffer.
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(made.GetUserId(buffer, 4), 5u) << "one byte short: the size needed";
  EXPECT_EQ(buffer[0], 'x') << "and nothing copied";
  EXPECT_EQ(made.GetUserId(buffer, 5), 5u);
  EXPECT_STREQ(buffer, "user");

  // 40 digits and the terminator need 41 bytes.
  char generated[41] = {};
  EXPECT_EQ(made.GenerateId(generated, sizeof generated), 41u);
  EXPECT_NE(std::string(generated), id) << "the running hash took the time again";
  // GenerateId goes on from the hash behind the session id, so the reference must take the time
  // twice as well: user, time, time.
  reference.FeedTime(1709647629);
  EXPECT_EQ(std::string(generated), reference.Digest());
}

// A service that answers as told and counts what it was given.
class CountingService final : public IStatsService {
 public:
  // Keeps order by reference, so the vector must outlive the service; the tests declare it first.
  CountingService(bool answer, std::vector<std::string>& order, std::string name)
      : answer_(answer), order_(order), name_(std::move(name)) {}
  bool SendEvent(const StatEventContext&) override {
    order_.push_back(name_);
    return answer_;
  }
  void Simulate() override { order_.push_back(name_ + " step"); }

 private:
  bool answer_;
  std::vector<std::string>& order_;
  std::string name_;
};

TEST(StatisticsServicesTest, MadeInOrderBySwitchAndAnsweringTheAndOfAll) {
  vorn::test::StatsLogCapture log;
  std::vector<std::string> order;
  StatsServiceFactories factories;
  factories.batch = [&](const StatisticsSettings&) {
    return std::make_shared<CountingService>(true, order, "batch");
  };
  factories.direct = [&](const StatisticsSettings&) {
    return std::make_shared<CountingService>(false, order, "direct");
  };
  StatisticsSettings settings = log.Settings();
  settings.batchEnabled = true;
  settings.directEnabled = true;
  StatisticsAPI api(settings, factories);
  const StatItemEvent event("E");
  // True from batch and false from direct combine to false.
  EXPECT_FALSE(api.SendEvent(event)) << "the direct service refused";
  api.Simulate();
  EXPECT_EQ(order, (std::vector<std::string>{"batch", "direct", "batch step", "direct step"}))
      << "every service gets the event, whatever the others answered";

  settings.batchEnabled = false;
  settings.directEnabled = false;
  // Both factories are still supplied, but with the switches off no service is made, and the AND
  // over an empty list is true.
  StatisticsAPI none(settings, factories);
  EXPECT_TRUE(none.Services()->Services().empty());
  EXPECT_TRUE(none.SendEvent(event)) << "true with no service";

  // Moving leaves the source without its implementation. As this API has no services and answers
  // true for a whole event, the false below comes from the check of the event itself.
  StatItemEvent moved("M");
  const StatItemEvent taken(std::move(moved));
  EXPECT_FALSE(none.SendEvent(moved)) << "an event without implementation";
  EXPECT_TRUE(log.Has("StatisticsAPI:72 - StatisticsLib::StatisticsAPI::SendEventstatItem._statItemEventImpl"));
}

TEST(StatisticsServicesTest, TheTelemetryClientsSettingsAskForTheDirectServiceOnly) {
  const StatisticsSettings settings = TelemetryClientSettings(false, "");
  EXPECT_TRUE(settings.directEnabled);
  EXPECT_FALSE(settings.batchEnabled);
  EXPECT_FALSE(settings.localEnabled);
  EXPECT_EQ(settings.logMask, 17u);
  EXPECT_EQ(settings.EventNameKey, "name_event");
  std::vector<std::string> order;
  // Both factories are given, so the single service made follows from the settings' switches.
  StatsServiceFactories factories;
  factories.batch = [&](const StatisticsSettings&) {
    return std::make_shared<CountingService>(true, order, "batch");
  };
  factories.direct = [&](const StatisticsSettings&) {
    return std::make_shared<CountingService>(true, order, "direct");
  };
  const StatisticsServices services(settings, factories);
  ASSERT_EQ(services.Services().size(), 1u);
  // No StatsLogCapture is in place here, so the logging is cleared by hand at the end.
  ClearStatsLogging();
}

TEST(StatsLogTest, LevelsMaskLinesAreCutAndSecretsNeverReachTheSink) {
  vorn::test::StatsLogCapture log;
  StatisticsSettings settings;
  settings.hashKey = "hash-secret-123";
  settings.directWriteKeyHeader = "X-Write-Key: write-secret-456";
  // The secrets to hide come from these settings, so they have to be installed before the lines
  // are written. The info level is left out of the mask, which leaves three of the four lines.
  log.Install(settings, StatsLogError | StatsLogData);
  StatsLog(StatsLogInfo, "not in the mask");
  StatsLog(StatsLogError, "key %s and %s", "hash-secret-123", "X-Write-Key: write-secret-456");
  // The raw path, which takes no format arguments, hides secrets as well.
  StatsLogRaw(StatsLogData, "{\"body\":\"hash-secret-123\"}");
  StatsLog(StatsLogError, "%s", std::string(2000, 'y').c_str());
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0].second, "key <hidden> and <hidden>");
  EXPECT_EQ(log.lines[1].second, "{\"body\":\"<hidden>\"}");
  EXPECT_EQ(log.lines[2].second.size(), kStatsLogLineBytes - 1) << "cut at 512 bytes";
}

}  // namespace statistics_api_test
