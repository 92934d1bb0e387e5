#include "services/statistics/stats_services/direct/stats_service_direct.h"

#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
constexpr const char* kDirectServiceSource = "Source\\StatsServices\\Direct\\StatsServiceDirect";
}  // namespace

StatsEventBuilderDirect::StatsEventBuilderDirect(const StatisticsSettings& settings)
    : _url(settings.directUrl), _keys(DirectKeyNames(settings)), _attempts(settings.directAttempts) {
  StatsLog(StatsLogInfo, "Creating StatsJsonBuilderDirect");
}

StatsEventBuilderDirect::~StatsEventBuilderDirect() {
  StatsLog(StatsLogInfo, "Destroying StatsJsonBuilderDirect");
}

std::shared_ptr<StatsEventDirect> StatsEventBuilderDirect::BuildEvent(const StatEventContext& context) const {
  StatsLog(StatsLogInfo, "StatsJsonBuilderDirect: Processing event: %s",
           context.Event() != nullptr ? context.EventName().c_str() : "null");
  StatsLog(StatsLogInfo, "StatsJsonBuilderDirect: Printing json to text");
  std::string text = DirectEventText(context, _keys);
  StatsLog(StatsLogInfo, "StatsJsonBuilderDirect: Creating new group");
  return std::make_shared<StatsEventDirect>(std::move(text), _url, _attempts);
}

StatsServiceDirect::StatsServiceDirect(const StatisticsSettings& settings) {
  StatsLog(StatsLogInfo, "Creating StatsServiceDirect");
  _jsonBuilder = std::make_unique<StatsEventBuilderDirect>(settings);
  _eventsSender = std::make_unique<StatsEventSenderDirect>(settings);
}

StatsServiceDirect::~StatsServiceDirect() {
  StatsLog(StatsLogInfo, "Destroing StatsServiceDirect");
  _jsonBuilder.reset();
  // Posts what is still queued, bounded by the shutdown time.
  _eventsSender.reset();
}

bool StatsServiceDirect::SendEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatsServiceDirect: Processing event.");
  if (!context.IsTargetService(ServiceDirect)) {
    StatsLog(StatsLogInfo, "StatsServiceDirect: Event is disabled for this service.");
    return true;
  }
  if (_jsonBuilder == nullptr) {
    StatsReportFailure(kDirectServiceSource, __LINE__, "SendEvent", "_jsonBuilder");
    return false;
  }
  if (!_eventsSender->AddNewEvent(_jsonBuilder->BuildEvent(context))) {
    StatsReportFailure(kDirectServiceSource, __LINE__, "SendEvent", "_eventsSender->AddNewEvent(newEvent)");
    return false;
  }
  return true;
}

void StatsServiceDirect::Simulate() {
  if (_eventsSender != nullptr) _eventsSender->Simulate();
}

StatsServiceFactory DirectServiceFactory() {
  return [](const StatisticsSettings& settings) -> std::shared_ptr<IStatsService> {
    return std::make_shared<StatsServiceDirect>(settings);
  };
}

}  // namespace StatisticsLib
