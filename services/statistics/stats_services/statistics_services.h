#pragma once
// The services an event goes to, made from the settings in the order
// Batch, Direct, local, each only when its switch is on.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_service.h"

namespace StatisticsLib {

class StatEventContext;

using StatsServiceFactory = std::function<std::shared_ptr<IStatsService>(const StatisticsSettings&)>;

// The two hosted services' makers, given by whoever links their senders;
// a service switched on without a maker is left out with a warning.
struct StatsServiceFactories {
  StatsServiceFactory batch;
  StatsServiceFactory direct;
};

class StatisticsServices {
 public:
  StatisticsServices(const StatisticsSettings& settings, const StatsServiceFactories& factories);
  ~StatisticsServices();
  StatisticsServices(const StatisticsServices&) = delete;
  StatisticsServices& operator=(const StatisticsServices&) = delete;

  // The AND of every service's result; true with none.
  bool SendEvent(const StatEventContext& context);
  void Simulate();
  // Releases the services front to back.
  void DeInit();

  const std::vector<std::shared_ptr<IStatsService>>& Services() const { return services_; }
  // For tests and the telemetry client: a service made elsewhere.
  void Add(std::shared_ptr<IStatsService> service) { services_.push_back(std::move(service)); }

 private:
  std::vector<std::shared_ptr<IStatsService>> services_;
};

}  // namespace StatisticsLib
