#include "services/statistics/stats_services/batch/stats_service_batch.h"

#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
constexpr const char* kBatchServiceSource = "Source\\StatsServices\\Batch\\StatsServiceBatch";
}  // namespace

StatsServiceBatch::StatsServiceBatch(const StatisticsSettings& settings, StatsClock clock) {
  StatsLog(StatsLogInfo, "Creating StatsServiceBatch");
  _eventsCollector = std::make_shared<StatsEventCollectorBatch>(settings, std::move(clock));
  _eventsSender = std::make_shared<StatsEventSenderBatch>(settings);
  _eventsCollector->SetEventSender(_eventsSender);
}

StatsServiceBatch::~StatsServiceBatch() {
  StatsLog(StatsLogInfo, "Destroing StatsServiceBatch");
  _eventsCollector.reset();
  _eventsSender.reset();
}

bool StatsServiceBatch::SendEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatsServiceBatch: Processing event.");
  if (!context.IsTargetService(ServiceBatch)) {
    StatsLog(StatsLogInfo, "StatsServiceBatch: Event is disabled for this service.");
    return true;
  }
  if (_eventsCollector == nullptr) {
    StatsReportFailure(kBatchServiceSource, __LINE__, "SendEvent", "_eventsCollector");
    return false;
  }
  if (!_eventsCollector->SendEvent(context)) {
    StatsReportFailure(kBatchServiceSource, __LINE__, "SendEvent", "_eventsCollector->SendEvent(eventItem)");
    return false;
  }
  return true;
}

void StatsServiceBatch::Simulate() {
  if (_eventsCollector != nullptr) _eventsCollector->Simulate();
  if (_eventsSender != nullptr) _eventsSender->Simulate();
}

StatsServiceFactory BatchServiceFactory() {
  return [](const StatisticsSettings& settings) -> std::shared_ptr<IStatsService> {
    return std::make_shared<StatsServiceBatch>(settings);
  };
}

}  // namespace StatisticsLib
