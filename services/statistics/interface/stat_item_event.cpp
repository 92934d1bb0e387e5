/*
 * Wraps an event implementation for callers that pass plain C strings. The add calls turn null
 * pointers into empty strings, log the value, wrap it in a typed shared item and hand that to the
 * implementation, which stores it by key. Moving an event takes its implementation away, so the
 * methods check for one before using it.
 */
#include "services/statistics/interface/stat_item_event.h"

#include <memory>
#include <string>

#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"

namespace StatisticsLib {

namespace {

constexpr const char* kStatItemEventSource = "Source\\Interface\\StatItemEvent";

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

StatItemEvent::StatItemEvent(const char* name) {
  StatsLog(StatsLogInfo, "Creating StatItemEvent");
  impl_ = std::make_unique<StatItemEventImpl>(TextOrEmpty(name));
}

StatItemEvent::~StatItemEvent() {
  StatsLog(StatsLogInfo, "Destroying StatItemEvent");
  // A moved-from event ends here as well, so its destruction also produces a failure report.
  if (!impl_) {
    StatsReportFailure(kStatItemEventSource, 25, "StatisticsLib::StatItemEvent::~StatItemEvent",
                       "_statItemEventImpl");
  }
}

// Defaulted here and not in the header, because deleting the implementation through unique_ptr
// needs its complete type, which the header only declares.
StatItemEvent::StatItemEvent(StatItemEvent&& other) noexcept = default;
StatItemEvent& StatItemEvent::operator=(StatItemEvent&& other) noexcept = default;

void StatItemEvent::AddIntItem(const char* key, int32_t value) {
  if (!impl_) {
    StatsReportFailure(kStatItemEventSource, 60, "StatisticsLib::StatItemEvent::AddIntItem",
                       "_statItemEventImpl");
    return;
  }
  const std::string name = TextOrEmpty(key);
  StatsLog(StatsLogInfo, "StatItemObjectImpl: setting text value: %s : %d", name.c_str(), value);
  impl_->AddItem(name, std::make_shared<StatItemInt>(value));
}

void StatItemEvent::AddTextItem(const char* key, const char* text, bool lowerCase) {
  if (!impl_) {
    StatsReportFailure(kStatItemEventSource, 53, "StatisticsLib::StatItemEvent::AddTextItem",
                       "_statItemEventImpl");
    return;
  }
  const std::string name = TextOrEmpty(key);
  auto item = std::make_shared<StatItemText>(TextOrEmpty(text), lowerCase);
  // Logs the text as the item holds it, not the argument, and must come before the move below
  // empties the pointer.
  StatsLog(StatsLogInfo, "StatItemObjectImpl: setting text value: %s : %s", name.c_str(),
           item->Text().c_str());
  impl_->AddItem(name, std::move(item));
}

}  // namespace StatisticsLib
