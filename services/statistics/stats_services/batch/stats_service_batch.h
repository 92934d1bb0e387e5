#pragma once
// The batch service: events meant for it are collected into groups, and
// each group is posted as one document.

#include <memory>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_service.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_services/batch/stats_event_collector_batch.h"
#include "services/statistics/stats_services/statistics_services.h"

namespace StatisticsLib {

class StatsServiceBatch final : public IStatsService {
 public:
  explicit StatsServiceBatch(const StatisticsSettings& settings, StatsClock clock = {});
  // The collector goes first, so that its open group reaches the living
  // sender, which then posts what it holds within its shutdown time.
  ~StatsServiceBatch() override;
  StatsServiceBatch(const StatsServiceBatch&) = delete;
  StatsServiceBatch& operator=(const StatsServiceBatch&) = delete;

  bool SendEvent(const StatEventContext& context) override;
  void Simulate() override;

 private:
  std::shared_ptr<StatsEventCollectorBatch> _eventsCollector;
  std::shared_ptr<StatsEventSenderBatch> _eventsSender;
};

// The maker StatisticsServices uses for the batch service.
StatsServiceFactory BatchServiceFactory();

}  // namespace StatisticsLib
