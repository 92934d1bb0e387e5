// The two hosted services' event documents as text: the direct service's
// flat object and the batch service's event object with its local time
// stamp, zone offset and parameters; numbers, escaping and cut texts.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/process_environment.h"
#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/batch/stats_data_item_json_batch.h"
#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"
#include "services/statistics/stats_services/stats_json.h"
#include "tests/services/statistics/stats_log_capture.h"

namespace stats_json_payload_test {

using namespace StatisticsLib;

// Sets the process's zone for one test and puts the old one back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    EXPECT_TRUE(platform::SetProcessEnvironment("TZ", zone));
    tzset();
  }
  ~ZoneForTest() {
    EXPECT_TRUE(platform::SetProcessEnvironment("TZ", old_.empty() ? "UTC0" : old_.c_str()));
    tzset();
  }

 private:
  std::string old_;
};

time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return timegm(&fields);
}

StatItemEvent ExampleEvent() {
  StatItemEvent event("PlayerConnect");
  event.AddIntItem("kills", 3);
  event.AddTextItem("name", "ab", false);
  return event;
}

const StatsJsonBuilderDirect kKeys = {"name_event", "id_user", "id_session"};

class StatsPayloadTest : public ::testing::Test {
 protected:
  vorn::test::StatsLogCapture log_;
  StatisticsIdManager ids_{"u1", "s1"};
};

TEST_F(StatsPayloadTest, TheExampleEventInBothDocuments) {
  const StatItemEvent event = ExampleEvent();
  const StatEventContext context(event.Impl(), &ids_);
  EXPECT_EQ(DirectEventText(context, kKeys),
            R"({"name_event":"PlayerConnect","id_user":"u1","id_session":"s1","kills":3,"name":"ab"})");

  ZoneForTest zone("<+01>-1");
  const std::string batch =
      BatchEventText(context, "PC_CLIENT", [] { return Utc(2024, 3, 5, 13, 7, 9); });
  EXPECT_EQ("{\"eventList\":[" + batch + "]}",
            R"({"eventList":[{"eventTimestamp":"2024-03-05 14:07:09.000 +01:00","eventName":"PlayerConnect","userID":"u1","sessionID":"s1","eventParams":{"kills":3,"name":"ab","platform":"PC_CLIENT"}}]})");
}

struct DocumentCase {
  const char* name;
  // Items added to an event named E.
  void (*fill)(StatItemEvent&);
  // Ids of the id manager; none when null.
  const char* userId;
  const char* direct;
  const char* batchParams;
};

class StatsDocumentTest : public ::testing::TestWithParam<DocumentCase> {
 protected:
  vorn::test::StatsLogCapture log_;
};

TEST_P(StatsDocumentTest, WritesTheDocuments) {
  const DocumentCase& c = GetParam();
  StatItemEvent event("E");
  c.fill(event);
  std::unique_ptr<StatisticsIdManager> ids;
  if (c.userId != nullptr) ids = std::make_unique<StatisticsIdManager>(c.userId, "s1");
  const StatEventContext context(event.Impl(), ids.get());
  EXPECT_EQ(DirectEventText(context, kKeys), c.direct);
  rapidjson::Document batch;
  ASSERT_TRUE(ParseStatsJson(BatchEventText(context, "PC_CLIENT"), batch));
  EXPECT_EQ(WriteStatsJson(batch["eventParams"]), c.batchParams);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatsDocumentTest,
    ::testing::Values(
        DocumentCase{"NoItems", [](StatItemEvent&) {}, "u1",
                     R"({"name_event":"E","id_user":"u1","id_session":"s1"})",
                     R"({"platform":"PC_CLIENT"})"},
        DocumentCase{"AnItemNamedLikeTheNameMember",
                     [](StatItemEvent& e) { e.AddTextItem("name_event", "x", false); }, "u1",
                     R"({"name_event":"E","id_user":"u1","id_session":"s1","name_event":"x"})",
                     R"({"name_event":"x","platform":"PC_CLIENT"})"},
        DocumentCase{"NoIdManagerLeavesTheIdsOutOfTheDirectDocument",
                     [](StatItemEvent& e) { e.AddIntItem("n", -7); }, nullptr,
                     R"({"name_event":"E","n":-7})", R"({"n":-7,"platform":"PC_CLIENT"})"},
        DocumentCase{"AQuotationMarkAndControlsAreEscapedTheSlashIsNot",
                     [](StatItemEvent& e) { e.AddTextItem("t", "a\"b\\/\b\t\n\f\r\x01\x1f", false); },
                     "u1",
                     R"({"name_event":"E","id_user":"u1","id_session":"s1","t":"a\"b\\/\b\t\n\f\r\u0001\u001F"})",
                     R"({"t":"a\"b\\/\b\t\n\f\r\u0001\u001F","platform":"PC_CLIENT"})"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

TEST_F(StatsPayloadTest, WithoutASinkTheDirectTextIsTheSame) {
  StatItemEventImpl event("E");
  auto inner = std::make_shared<StatItemObjectImpl>();
  inner->AddItem("x", std::make_shared<StatItemInt>(1));
  event.AddItem("pos", inner);
  event.AddItem("t", std::make_shared<StatItemText>("v", false));
  const StatEventContext context(&event, &ids_);
  const std::string logged = DirectEventText(context, kKeys);
  ClearStatsLogging();
  EXPECT_EQ(DirectEventText(context, kKeys), logged);
  EXPECT_EQ(logged, R"({"name_event":"E","id_user":"u1","id_session":"s1","pos":{"x":1},"t":"v"})");
}

TEST_F(StatsPayloadTest, TheBatchDocumentKeepsEmptyIds) {
  const StatItemEvent event("E");
  const StatEventContext context(event.Impl(), nullptr);
  rapidjson::Document batch;
  ASSERT_TRUE(ParseStatsJson(BatchEventText(context, "P"), batch));
  EXPECT_STREQ(batch["userID"].GetString(), "");
  EXPECT_STREQ(batch["sessionID"].GetString(), "");
  EXPECT_TRUE(log_.Has("StatsDataItemJsonBatch: Event E has empty userId!"));
}

struct ValueCase {
  const char* name;
  void (*add)(IStatsDataItem&);
  const char* text;
};

class StatsJsonValueTest : public ::testing::TestWithParam<ValueCase> {};

// The direct item writes as it goes, the batch item builds a tree: both
// give the same text.
TEST_P(StatsJsonValueTest, WritesTheValue) {
  vorn::test::StatsLogCapture log;
  StatsJsonTextWriter writer;
  {
    StatsDataItemJsonDirect direct(writer);
    GetParam().add(direct);
  }
  EXPECT_EQ(writer.Text(), GetParam().text) << "direct";
  rapidjson::Document document;
  StatsDataItemJsonBatch batch(document.GetAllocator());
  GetParam().add(batch);
  EXPECT_EQ(WriteStatsJson(batch.Value()), GetParam().text) << "batch";
}

INSTANTIATE_TEST_SUITE_P(
    Values, StatsJsonValueTest,
    ::testing::Values(
        ValueCase{"FloatShort", [](IStatsDataItem& d) { d.AddFloat(0.1f); }, "0.1"},
        ValueCase{"FloatSixDigits", [](IStatsDataItem& d) { d.AddFloat(1234567.0f); },
                  "1.23457e+06"},
        ValueCase{"FloatWhole", [](IStatsDataItem& d) { d.AddFloat(3.0f); }, "3"},
        ValueCase{"IntegerNeverAFraction", [](IStatsDataItem& d) { d.AddInt(-2147483647 - 1); },
                  "-2147483648"},
        ValueCase{"Bool", [](IStatsDataItem& d) { d.AddBool(false); }, "false"},
        ValueCase{"TextEscapesQuotesBackslashesAndControls",
                  [](IStatsDataItem& d) { d.AddText("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\xc3\xa9"); },
                  "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001F\x7f\xc3\xa9\""},
        ValueCase{"NotANumberIsNull", [](IStatsDataItem& d) { d.AddFloat(std::nanf("")); }, "null"},
        ValueCase{"TextCutAtAZeroByte",
                  [](IStatsDataItem& d) { d.AddText(std::string("ab\0cd", 5)); }, "\"ab\""},
        ValueCase{"NestedObject",
                  [](IStatsDataItem& d) {
                    d.AddObject({{"b", std::make_shared<StatItemInt>(2)},
                                 {"a", std::make_shared<StatItemText>("x", false)}});
                  },
                  R"({"a":"x","b":2})"},
        ValueCase{"ArraySkipsMissingItems",
                  [](IStatsDataItem& d) {
                    d.AddArray({std::make_shared<StatItemInt>(1), nullptr,
                                std::make_shared<StatItemText>("x", false)});
                  },
                  "[1,\"x\"]"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

struct ZoneCase {
  const char* name;
  const char* zone;
  time_t when;
  const char* stamp;
};

class BatchTimestampTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(BatchTimestampTest, PrintsTheLocalTimeAndTheZoneOffset) {
  ZoneForTest zone(GetParam().zone);
  EXPECT_EQ(BatchTimestamp(GetParam().when), GetParam().stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, BatchTimestampTest,
    ::testing::Values(
        ZoneCase{"ThreeAndAHalfHoursWest", "<-0330>3:30", Utc(2024, 3, 5, 12, 0, 0),
                 "2024-03-05 08:30:00.000 -03:30"},
        ZoneCase{"FiveAndAHalfHoursEast", "<+0530>-5:30", Utc(2024, 3, 5, 12, 0, 0),
                 "2024-03-05 17:30:00.000 +05:30"},
        // In summer the printed time has the daylight shift, the offset is
        // the zone's standard one.
        ZoneCase{"DaylightSavingKeepsTheStandardOffset", "CET-1CEST,M3.5.0,M10.5.0/3",
                 Utc(2024, 7, 1, 12, 0, 0), "2024-07-01 14:00:00.000 +01:00"},
        ZoneCase{"Utc", "UTC0", Utc(2024, 1, 2, 3, 4, 5), "2024-01-02 03:04:05.000 +00:00"}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return info.param.name; });

TEST(StatsJsonReaderTest, RefusesDocumentsNestedDeeperThanTheLimit) {
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  rapidjson::Document document;
  EXPECT_TRUE(ParseStatsJson(nested(kStatsJsonMaxDepth), document));
  EXPECT_FALSE(ParseStatsJson(nested(kStatsJsonMaxDepth + 1), document));
  EXPECT_TRUE(document.IsNull());
  EXPECT_FALSE(ParseStatsJson(nested(100000), document)) << "no recursion on deep input";
  EXPECT_FALSE(ParseStatsJson("{\"a\":1} trailing", document));
}

}  // namespace stats_json_payload_test
