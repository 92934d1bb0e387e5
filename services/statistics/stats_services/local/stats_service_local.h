#pragma once
// Writes every statistics event, whatever its target services, as a block
// of readable text to one log file, recreated empty when the service starts
// and written through after every event.

#include <string>

#include "platform/file.h"
#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_service.h"
#include "services/statistics/stats_api/statistics_id_manager.h"

namespace StatisticsLib {

class StatsServiceLocal final : public IStatsService {
 public:
  explicit StatsServiceLocal(const StatisticsSettings& settings, StatsClock clock = {});
  ~StatsServiceLocal() override;
  StatsServiceLocal(const StatsServiceLocal&) = delete;
  StatsServiceLocal& operator=(const StatsServiceLocal&) = delete;

  // False without a file.
  bool SendEvent(const StatEventContext& context) override;
  void Simulate() override {}
  bool HasFile() const { return file_.IsOpen(); }

 private:
  void InitFile(const std::string& path);
  void CloseFile();

  StatsClock clock_;
  platform::WritableFile file_;
};

}  // namespace StatisticsLib
