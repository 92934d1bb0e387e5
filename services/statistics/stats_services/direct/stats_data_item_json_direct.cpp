#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"

namespace StatisticsLib {

namespace {

constexpr const char* kDirectItemSource =
    "Source\\StatsServices\\Direct\\Collectors\\StatsDataItemJsonDirect";
constexpr const char* kDirectSendEvent = "StatisticsLib::StatsDataItemJsonDirect::SendEvent";

void DirectInfo(const char* line) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", line);
}

// The id member, left out for an empty id or an empty member name;
// `keyName` names the settings field of the member name.
void WriteDirectId(StatsJsonTextWriter& writer, const std::string& key, std::string_view id,
                   const char* keyName, const char* idName, const std::string& eventName) {
  if (key.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: %s is empty!", keyName);
  }
  if (id.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: Event %s has empty %s!", eventName.c_str(), idName);
    return;
  }
  if (key.empty()) return;
  writer.Key(key);
  writer.String(id);
}

}  // namespace

StatsJsonBuilderDirect DirectKeyNames(const StatisticsSettings& settings) {
  return {settings.EventNameKey, settings.userIdNameKey, settings.sessionNameKey};
}

StatsDataItemJsonDirect::StatsDataItemJsonDirect(StatsJsonTextWriter& writer) : writer_(writer) {
  DirectInfo("Creating StatsDataItemJsonDirect");
}

StatsDataItemJsonDirect::~StatsDataItemJsonDirect() { DirectInfo("Destroying StatsDataItemJsonDirect"); }

void StatsDataItemJsonDirect::SendEvent(const StatEventContext& context,
                                        const StatsJsonBuilderDirect& keys) {
  const StatItemEventImpl* const event = context.Event();
  if (event == nullptr) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent, "eventItem._event");
    return;
  }
  StatsLog(StatsLogInfo, "StatsDataItemJsonDirect: processing new event: %s", event->Name().c_str());
  writer_.StartObject();
  DirectInfo("StatsDataItemJsonDirect: adding eventName");
  if (keys.eventNameKey.empty()) {
    StatsReportFailure(kDirectItemSource, __LINE__, kDirectSendEvent,
                       "StatsDataItemJsonDirect: EventNameKey is empty!");
  }
  writer_.Key(keys.eventNameKey);
  writer_.String(event->Name());
  DirectInfo("StatsDataItemJsonDirect: adding userId");
  StatEventContext::IdText buffer;
  WriteDirectId(writer_, keys.userIdNameKey, context.UserId(buffer), "userIdNameKey", "userId",
                event->Name());
  DirectInfo("StatsDataItemJsonDirect: adding sessionId");
  WriteDirectId(writer_, keys.sessionNameKey, context.SessionId(buffer), "sessionNameKey",
                "sessionId", event->Name());
  DirectInfo("StatsDataItemJsonDirect: adding event values");
  mergeIntoRoot_ = true;
  event->Export(*this);
  mergeIntoRoot_ = false;
  writer_.EndObject();
  DirectInfo("StatsDataItemJsonDirect: processed");
}

void StatsDataItemJsonDirect::AddText(const std::string& text) {
  DirectInfo("StatsDataItemJsonDirect: adding text value");
  writer_.String(text);
}

void StatsDataItemJsonDirect::AddInt(int32_t value) {
  DirectInfo("StatsDataItemJsonDirect: adding int value");
  writer_.Int(value);
}

void StatsDataItemJsonDirect::AddFloat(float value) {
  DirectInfo("StatsDataItemJsonDirect: adding float value");
  writer_.Double(static_cast<double>(value));
}

void StatsDataItemJsonDirect::AddBool(bool value) {
  DirectInfo("StatsDataItemJsonDirect: adding bool value");
  writer_.Bool(value);
}

void StatsDataItemJsonDirect::AddObject(const StatItemMap& items) {
  DirectInfo("StatsDataItemJsonDirect: adding object");
  const bool intoRoot = mergeIntoRoot_;
  mergeIntoRoot_ = false;
  if (!intoRoot) writer_.StartObject();
  // Each member's value goes straight to the text; a child item of its
  // own is made only while its creation is logged.
  const bool logged = StatsLogWanted(StatsLogInfo);
  for (const auto& [name, item] : items) {
    writer_.Key(name);
    if (!item) {
      writer_.Null();
    } else if (logged) {
      StatsDataItemJsonDirect child(writer_);
      item->Export(child);
    } else {
      item->Export(*this);
    }
  }
  if (!intoRoot) writer_.EndObject();
}

void StatsDataItemJsonDirect::AddArray(const StatItemList& items) {
  DirectInfo("StatsDataItemJsonDirect: adding array");
  writer_.StartArray();
  for (const std::shared_ptr<IStatItem>& item : items) {
    if (!item) {
      StatsReportFailure(kDirectItemSource, __LINE__, "StatisticsLib::StatsDataItemJsonDirect::AddArray",
                         "item");
      continue;
    }
    StatsDataItemJsonDirect child(writer_);
    item->Export(child);
  }
  writer_.EndArray();
}

std::string DirectEventText(const StatEventContext& context, const StatsJsonBuilderDirect& keys) {
  StatsJsonTextWriter writer;
  StatsDataItemJsonDirect item(writer);
  item.SendEvent(context, keys);
  return writer.Text();
}

}  // namespace StatisticsLib
