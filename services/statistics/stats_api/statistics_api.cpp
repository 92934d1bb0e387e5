/*
 * Ties the library's parts together over its lifetime: construction installs the logging sink and
 * then makes the services, and destruction drops the ids before the services. SendEvent pairs an
 * event with the current id manager and returns the services' answer unchanged. An event without
 * an implementation is reported and refused before it reaches them.
 */
#include "services/statistics/stats_api/statistics_api.h"

#include <utility>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
constexpr const char* kApiSource = "Source\\StatsAPI\\StatisticsAPI";
}  // namespace

StatisticsAPI::StatisticsAPI(const StatisticsSettings& settings,
                             const StatsServiceFactories& factories, StatsClock clock)
    : clock_(std::move(clock)) {
  // Logging comes first so that lines logged while the services are made reach the new sink. It
  // replaces the library-wide sink, also for a StatisticsAPI made earlier.
  SetStatsLogging(settings);
  StatsLog(StatsLogInfo, "Creating StatisticsAPI");
  services_ = std::make_shared<StatisticsServices>(settings, factories);
}

StatisticsAPI::~StatisticsAPI() {
  StatsLog(StatsLogInfo, "Destroying StatisticsAPI");
  StatsLog(StatsLogInfo, "StatisticsAPI: ShutDown");
  idManager_.reset();
  // The services may still send while they go.
  services_.reset();
}

bool StatisticsAPI::SendEvent(const StatItemEvent& event) {
  StatsLog(StatsLogInfo, "StatisticsAPI: Processing event.");
  if (!services_) {
    StatsReportFailure(kApiSource, 71, "StatisticsLib::StatisticsAPI::SendEvent", "_statsServices");
    return false;
  }
  if (event.Impl() == nullptr) {
    StatsReportFailure(kApiSource, 72, "StatisticsLib::StatisticsAPI::SendEvent",
                       "statItem._statItemEventImpl");
    return false;
  }
  // The context gets plain pointers and lives only for this call; the second one is null until
  // InitIdManager has run.
  const StatEventContext context(event.Impl(), idManager_.get());
  return services_->SendEvent(context);
}

void StatisticsAPI::InitIdManager(const std::string& userId, const std::string& sessionId) {
  StatsLog(StatsLogInfo, "StatisticsAPI: Initializing ID manager");
  // A second call replaces the manager, which leaves pointers from an earlier GetIdManager
  // invalid.
  idManager_ = std::make_shared<StatisticsIdManager>(userId, sessionId, clock_);
}

void StatisticsAPI::Simulate() {
  if (!services_) {
    StatsReportFailure(kApiSource, 63, "StatisticsLib::StatisticsAPI::Simulate", "_statsServices");
    return;
  }
  services_->Simulate();
}

std::unique_ptr<IStatisticsAPI> CreateStatisticsAPI(const StatisticsSettings& settings,
                                                    const StatsServiceFactories& factories) {
  return std::make_unique<StatisticsAPI>(settings, factories);
}

}  // namespace StatisticsLib
