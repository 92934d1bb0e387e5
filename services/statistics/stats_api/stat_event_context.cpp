/*
 * Answers a service's questions about one event during a send: its name, its ids and whether the
 * service is a target. For each id the event's own value comes first, then the id manager's, then
 * empty text with a failure report. A missing event is reported and tolerated, so the accessors
 * still return usable values. The context owns neither pointer, and both objects must outlive it.
 */
#include "services/statistics/stats_api/stat_event_context.h"

#include <vector>

#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"

namespace StatisticsLib {

namespace {

constexpr const char* kContextSource = "Source\\StatsAPI\\StatEventContext";

// The manager's id through its buffer interface; a short one needs no
// buffer from the heap.
std::string_view ManagerId(const IStatisticsIdManager& ids, bool user,
                           StatEventContext::IdText& buffer) {
  const auto copy = [&](char* text, size_t size) {
    return user ? ids.GetUserId(text, size) : ids.GetSessionId(text, size);
  };
  // The returned size counts the terminator, and 0 means no id. An id of 127 characters needs 128
  // bytes and fits the small buffer; one of 200 needs 201, so the large buffer is sized to that
  // and the copy is made again. The view leaves the terminator out.
  const size_t needed = copy(buffer.small, sizeof buffer.small);
  if (needed == 0) return {};
  if (needed <= sizeof buffer.small) return std::string_view(buffer.small, needed - 1);
  buffer.large.assign(needed, '\0');
  copy(buffer.large.data(), buffer.large.size());
  return std::string_view(buffer.large.data(), needed - 1);
}

}  // namespace

StatEventContext::StatEventContext(const StatItemEventImpl* event, const IStatisticsIdManager* ids)
    : event_(event), ids_(ids), eventName_(event != nullptr ? event->Name() : "unknown") {
  // The context is still built, under the name "unknown"; the id and target calls then report the
  // missing event themselves.
  if (event == nullptr) {
    StatsReportFailure(kContextSource, 15, "StatisticsLib::StatEventContext::StatEventContext",
                       "Creating context for null event!");
  }
  StatsLog(StatsLogInfo, "Creating StatEventContext for: %s", eventName_.c_str());
}

std::string StatEventContext::GetUserId() const {
  IdText buffer;
  // Copied into a string because the view may point into the local buffer, which ends with this
  // call.
  return std::string(UserId(buffer));
}

std::string StatEventContext::GetSessionId() const {
  IdText buffer;
  return std::string(SessionId(buffer));
}

std::string_view StatEventContext::UserId(IdText& buffer) const {
  if (event_ == nullptr) {
    StatsReportFailure(kContextSource, 22, "StatisticsLib::StatEventContext::GetUserId", "_event");
    return {};
  }
  if (!event_->UserId().empty()) return event_->UserId();
  if (ids_ == nullptr) {
    StatsReportFailure(kContextSource, 28, "StatisticsLib::StatEventContext::GetUserId",
                       "Event %s has no userId set and internal id manager is not initialized, "
                       "the event will be sent with empty userId",
                       eventName_.c_str());
    return {};
  }
  return ManagerId(*ids_, true, buffer);
}

std::string_view StatEventContext::SessionId(IdText& buffer) const {
  if (event_ == nullptr) {
    StatsReportFailure(kContextSource, 37, "StatisticsLib::StatEventContext::GetSessionId",
                       "_event");
    return {};
  }
  // Decided separately from the user id, so one event can go out with its own user id and the
  // manager's session id.
  if (!event_->SessionId().empty()) return event_->SessionId();
  if (ids_ == nullptr) {
    StatsReportFailure(kContextSource, 43, "StatisticsLib::StatEventContext::GetSessionId",
                       "Event %s has no sessionId set and internal id manager is not "
                       "initialized, the event will be sent with empty sessionId",
                       eventName_.c_str());
    return {};
  }
  return ManagerId(*ids_, false, buffer);
}

bool StatEventContext::IsTargetService(uint32_t bits) const {
  if (event_ == nullptr) {
    StatsReportFailure(kContextSource, 52, "StatisticsLib::StatEventContext::IsTargetService",
                       "_event");
    return false;
  }
  // One shared bit is enough: an event with mask 3 matches a service asking for 2, while an event
  // with mask 1 does not.
  return (event_->TargetServices() & bits) != 0;
}

}  // namespace StatisticsLib
