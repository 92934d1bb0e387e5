#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/stats_json.h"

namespace StatisticsLib {

namespace {

constexpr const char* kDirectItemSource =
    "Source\\StatsServices\\Direct\\Collectors\\StatsDataItemJsonDirect";
constexpr const char* kDirectSendEvent = "StatisticsLib::StatsDataItemJsonDirect::SendEvent";

const StatsJsonItemTexts kDirectItemTexts = {
    "StatsDataItemJsonDirect",
    kDirectItemSource,
    "StatsDataItemJsonDirect: adding text value",
    "StatsDataItemJsonDirect: adding int value",
    "StatsDataItemJsonDirect: adding float value",
    "StatsDataItemJsonDirect: adding bool value",
    "StatsDataItemJsonDirect: adding object",
    "StatsDataItemJsonDirect: adding array",
};

rapidjson::Value DirectText(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
  return rapidjson::Value(text.c_str(), allocator);
}

// The id member, left out for an empty id or an empty member name.
// `keyName` names the settings field of the member name, `idName` the id.
void AddDirectId(rapidjson::Value& root, const std::string& key, const std::string& id,
                 const char* keyName, const char* idName, const std::string& eventName,
                 rapidjson::Document::AllocatorType& allocator) {
  if (key.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: %s is empty!", keyName);
  }
  if (id.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: Event %s has empty %s!", eventName.c_str(), idName);
    return;
  }
  if (!key.empty()) root.AddMember(DirectText(key, allocator), DirectText(id, allocator), allocator);
}

}  // namespace

StatsJsonBuilderDirect DirectKeyNames(const StatisticsSettings& settings) {
  return {settings.EventNameKey, settings.userIdNameKey, settings.sessionNameKey};
}

StatsDataItemJsonDirect::StatsDataItemJsonDirect(rapidjson::Document::AllocatorType& allocator)
    : StatsDataItemJson(kDirectItemTexts, allocator) {}

void StatsDataItemJsonDirect::SendEvent(const StatEventContext& context,
                                        const StatsJsonBuilderDirect& keys) {
  const StatItemEventImpl* const event = context.Event();
  if (event == nullptr) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent, "eventItem._event");
    return;
  }
  rapidjson::Document::AllocatorType& allocator = Allocator();
  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: processing new event: %s", event->Name().c_str());
  rapidjson::Value root(rapidjson::kObjectType);

  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: adding eventName");
  if (keys.eventNameKey.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: EventNameKey is empty!");
  }
  root.AddMember(DirectText(keys.eventNameKey, allocator), DirectText(event->Name(), allocator),
                 allocator);
  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: adding userId");
  AddDirectId(root, keys.userIdNameKey, context.GetUserId(), "userIdNameKey", "userId",
              event->Name(), allocator);
  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: adding sessionId");
  AddDirectId(root, keys.sessionNameKey, context.GetSessionId(), "sessionNameKey", "sessionId",
              event->Name(), allocator);

  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: adding event values");
  event->Export(*this);
  rapidjson::Value& items = Value();
  if (items.IsObject()) {
    for (auto& member : items.GetObject()) root.AddMember(member.name, member.value, allocator);
  }
  Value() = root;
  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: processed");
}

std::string DirectEventText(const StatEventContext& context, const StatsJsonBuilderDirect& keys) {
  rapidjson::Document document;
  StatsDataItemJsonDirect item(document.GetAllocator());
  item.SendEvent(context, keys);
  return WriteStatsJson(item.Value());
}

}  // namespace StatisticsLib
