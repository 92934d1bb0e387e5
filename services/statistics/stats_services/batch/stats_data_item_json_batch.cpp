/*
 * Turns one event into the JSON object the batch service takes. SendEvent stamps the time, adds
 * the name and ids, then lets the event export its items into a second item that becomes
 * "eventParams". Both items draw on the same allocator, so the inner value can be moved into the
 * outer one. BatchEventText runs the same steps with a document of its own and returns the text.
 */
#include "services/statistics/stats_services/batch/stats_data_item_json_batch.h"

#include <cstdio>
#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/stats_json.h"

namespace StatisticsLib {

namespace {

constexpr const char* kBatchItemSource =
    "Source\\StatsServices\\Batch\\Collectors\\StatsDataItemJsonBatch";
constexpr const char* kBatchSendEvent = "StatisticsLib::StatsDataItemJsonBatch::SendEvent";

const StatsJsonItemTexts kBatchItemTexts = {
    "StatsDataItemJsonBatch",
    kBatchItemSource,
    "StatsDataItemJsonBatch: adding text",
    "StatsDataItemJsonBatch: adding int",
    "StatsDataItemJsonBatch: adding float",
    "StatsDataItemJsonBatch: adding bool",
    "StatsDataItemJsonBatch: adding object",
    "StatsDataItemJsonBatch: adding array",
};

// Copies the text into the allocator, as some callers pass locals that end before the JSON is
// written.
rapidjson::Value BatchText(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
  return rapidjson::Value(text.c_str(), allocator);
}

}  // namespace

std::string BatchTimestamp(time_t now) {
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr) return {};
  // mktime takes the UTC fields as local time, daylight flag 0 as gmtime
  // gave it.
  const double offset = std::difftime(now, std::mktime(&utc));
  // The division cuts toward zero: 19800 seconds give 5 hours, and -12600 give -3.
  const int hours = static_cast<int>(offset) / 3600;
  const int sign = offset < 0 ? -1 : 1;
  // The sign makes the rest positive, as the hours already carry it: for -12600, (-12600 + 10800)
  // * -1 / 60 is 30, printed as -03:30.
  const int minutes = static_cast<int>((offset - hours * 3600.0) * sign / 60.0);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  char text[128];
  // Time 0 in a zone 5:30 ahead of UTC gives "1970-01-01 05:30:00.000 +05:30"; the milliseconds
  // are fixed, as the time has whole seconds.
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.000 %+03d:%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec, hours, minutes);
  return text;
}

StatsDataItemJsonBatch::StatsDataItemJsonBatch(rapidjson::Document::AllocatorType& allocator,
                                               StatsClock clock)
    : StatsDataItemJson(kBatchItemTexts, allocator), clock_(std::move(clock)) {}

// A null event is reported and leaves the value untouched. Members appear in the JSON in the order
// they are added here.
void StatsDataItemJsonBatch::SendEvent(const StatEventContext& context, const std::string& platform) {
  const StatItemEventImpl* const event = context.Event();
  if (event == nullptr) {
    StatsReportFailure(kBatchItemSource, __LINE__, kBatchSendEvent, "eventItem._event");
    return;
  }
  rapidjson::Document::AllocatorType& allocator = Allocator();
  rapidjson::Value& object = Value();
  if (!object.IsObject()) object.SetObject();
  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: processing new event: %s", event->Name().c_str());

  const std::string stamp = BatchTimestamp(clock_ ? clock_() : std::time(nullptr));
  // A time without a local form leaves the member out instead of sending an empty stamp.
  if (!stamp.empty()) {
    object.AddMember("eventTimestamp", BatchText(stamp, allocator), allocator);
    StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: time: %s", stamp.c_str());
  }
  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: addng eventName");
  object.AddMember("eventName", BatchText(event->Name(), allocator), allocator);

  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: adding userId");
  const std::string userId = context.GetUserId();
  // An empty id is reported but still written, so the member is there in each event.
  if (userId.empty()) {
    StatsReportFailure(kBatchItemSource, __LINE__, kBatchSendEvent,
                       "StatsDataItemJsonBatch: Event %s has empty userId!", event->Name().c_str());
  }
  object.AddMember("userID", BatchText(userId, allocator), allocator);
  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: adding sessionId");
  const std::string sessionId = context.GetSessionId();
  if (sessionId.empty()) {
    StatsReportFailure(kBatchItemSource, __LINE__, kBatchSendEvent,
                       "StatsDataItemJsonBatch: Event %s has empty sessionId!",
                       event->Name().c_str());
  }
  object.AddMember("sessionID", BatchText(sessionId, allocator), allocator);

  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: adding event values");
  StatsDataItemJsonBatch parameters(allocator, clock_);
  parameters.Value().SetObject();
  event->Export(parameters);
  // AddMember needs an object, so any other export result is replaced by an empty one.
  if (!parameters.Value().IsObject()) parameters.Value().SetObject();
  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: adding platform");
  parameters.Value().AddMember("platform", BatchText(platform, allocator), allocator);
  // This moves the value out of `parameters`, so the platform has to be added before it.
  object.AddMember("eventParams", parameters.Value(), allocator);
  StatsLog(StatsLogInfo, "StatsDataItemJsonBatch: processed");
}

std::string BatchEventText(const StatEventContext& context, const std::string& platform,
                           StatsClock clock) {
  rapidjson::Document document;
  StatsDataItemJsonBatch item(document.GetAllocator(), std::move(clock));
  item.Value().SetObject();
  item.SendEvent(context, platform);
  return WriteStatsJson(item.Value());
}

}  // namespace StatisticsLib
