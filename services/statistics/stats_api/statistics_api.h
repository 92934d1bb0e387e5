#pragma once
// The statistics library's front object: takes the log sink from the
// settings, makes the services, and passes each event with the id
// manager's ids to all of them.

#include <memory>
#include <string>

#include "services/statistics/interface/statistics_api_interface.h"
#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_services/statistics_services.h"

namespace StatisticsLib {

class StatisticsAPI final : public IStatisticsAPI {
 public:
  explicit StatisticsAPI(const StatisticsSettings& settings,
                         const StatsServiceFactories& factories = {}, StatsClock clock = {});
  ~StatisticsAPI() override;
  StatisticsAPI(const StatisticsAPI&) = delete;
  StatisticsAPI& operator=(const StatisticsAPI&) = delete;

  bool SendEvent(const StatItemEvent& event) override;
  void InitIdManager(const std::string& userId, const std::string& sessionId) override;
  IStatisticsIdManager* GetIdManager() override { return idManager_.get(); }
  void Simulate() override;

  StatisticsServices* Services() const { return services_.get(); }

 private:
  StatsClock clock_;
  std::shared_ptr<StatisticsIdManager> idManager_;
  std::shared_ptr<StatisticsServices> services_;
};

std::unique_ptr<IStatisticsAPI> CreateStatisticsAPI(const StatisticsSettings& settings,
                                                    const StatsServiceFactories& factories = {});

}  // namespace StatisticsLib
