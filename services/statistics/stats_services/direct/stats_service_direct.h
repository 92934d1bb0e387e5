#pragma once
// The direct service: every event meant for it becomes one upload of its
// own flat JSON object to the postback URL.

#include <memory>
#include <string>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_service.h"
#include "services/statistics/stats_services/direct/stats_data_item_json_direct.h"
#include "services/statistics/stats_services/direct/stats_event_sender_direct.h"
#include "services/statistics/stats_services/statistics_services.h"

namespace StatisticsLib {

// Turns an event into its upload: its text, the postback URL, the budget.
class StatsEventBuilderDirect {
 public:
  explicit StatsEventBuilderDirect(const StatisticsSettings& settings);
  ~StatsEventBuilderDirect();
  StatsEventBuilderDirect(const StatsEventBuilderDirect&) = delete;
  StatsEventBuilderDirect& operator=(const StatsEventBuilderDirect&) = delete;

  std::shared_ptr<StatsEventDirect> BuildEvent(const StatEventContext& context) const;

 private:
  const std::string _url;
  const StatsJsonBuilderDirect _keys;
  const int32_t _attempts;
};

class StatsServiceDirect final : public IStatsService {
 public:
  explicit StatsServiceDirect(const StatisticsSettings& settings);
  ~StatsServiceDirect() override;
  StatsServiceDirect(const StatsServiceDirect&) = delete;
  StatsServiceDirect& operator=(const StatsServiceDirect&) = delete;

  // False when the sender's queue is full: the event is lost.
  bool SendEvent(const StatEventContext& context) override;
  void Simulate() override;

 private:
  std::unique_ptr<StatsEventBuilderDirect> _jsonBuilder;
  std::unique_ptr<StatsEventSenderDirect> _eventsSender;
};

// The maker StatisticsServices uses for the direct service.
StatsServiceFactory DirectServiceFactory();

}  // namespace StatisticsLib
