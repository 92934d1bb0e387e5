#include "services/statistics/stats_services/statistics_services.h"

#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/local/stats_service_local.h"

namespace StatisticsLib {

namespace {

constexpr const char* kServicesSource = "Source\\StatsServices\\StatisticsServices";

void MakeHostedService(const char* name, bool enabled, const StatsServiceFactory& factory,
                       const StatisticsSettings& settings,
                       std::vector<std::shared_ptr<IStatsService>>& services) {
  if (!enabled) return;
  if (!factory) {
    StatsLog(StatsLogWarning, "StatisticsServices: the %s service is not present", name);
    return;
  }
  if (std::shared_ptr<IStatsService> service = factory(settings)) {
    services.push_back(std::move(service));
  }
}

}  // namespace

StatisticsServices::StatisticsServices(const StatisticsSettings& settings,
                                       const StatsServiceFactories& factories) {
  StatsLog(StatsLogInfo, "Creating StatisticsServices");
  StatsLog(StatsLogInfo, "StatisticsServices: Initializing services");
  MakeHostedService("Batch", settings.batchEnabled, factories.batch, settings, services_);
  MakeHostedService("Direct", settings.directEnabled, factories.direct, settings, services_);
  if (settings.localEnabled) services_.push_back(std::make_shared<StatsServiceLocal>(settings));
}

StatisticsServices::~StatisticsServices() {
  StatsLog(StatsLogInfo, "Destroying StatisticsServices");
  StatsLog(StatsLogInfo, "StatisticsServices: DeInit");
  DeInit();
}

void StatisticsServices::DeInit() {
  for (std::shared_ptr<IStatsService>& service : services_) service.reset();
  services_.clear();
}

bool StatisticsServices::SendEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatisticsServices: Processing event");
  bool all = true;
  for (const std::shared_ptr<IStatsService>& service : services_) {
    if (!service) {
      StatsReportFailure(kServicesSource, 90, "StatisticsLib::StatisticsServices::SendEvent",
                         "service");
      continue;
    }
    // Every service gets the event, whatever the others answered.
    all = service->SendEvent(context) && all;
  }
  return all;
}

void StatisticsServices::Simulate() {
  for (const std::shared_ptr<IStatsService>& service : services_) {
    if (!service) {
      StatsReportFailure(kServicesSource, 74, "StatisticsLib::StatisticsServices::Simulate",
                         "service");
      continue;
    }
    service->Simulate();
  }
}

}  // namespace StatisticsLib
