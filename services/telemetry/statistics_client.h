#pragma once
// The program's user of the statistics library: its settings, the user id
// of this machine, the user's consent state, and the events "newPlayer" and
// "statisticsDisabled".

#include <memory>
#include <string>

#include "services/statistics/interface/stat_item_event.h"
#include "services/statistics/interface/statistics_api_interface.h"
#include "services/statistics/interface/statistics_settings.h"
#include "services/telemetry/statistics_user_file.h"
#include "services/telemetry/statistics_user_id.h"
#include "services/telemetry/telemetry_target.h"

// The server holds at most the one event it sends: a few seconds bound the
// last posts at exit.
inline constexpr int32_t kServerStatsShutdownSendTime = 5;

// The library's settings for this program: the direct service only when
// the target has a URL, the batch service off.
StatisticsLib::StatisticsSettings TelemetrySettings(bool localLogOption, const TelemetryTarget& target);

class StatisticsClient {
 public:
  StatisticsClient(bool firstOption, bool localLogOption, const TelemetryTarget& target);
  ~StatisticsClient();
  StatisticsClient(const StatisticsClient&) = delete;
  StatisticsClient& operator=(const StatisticsClient&) = delete;

  // The user id, the id manager with a fresh session id, and the user file
  // (read and written only with file access).
  void Init(bool fileAccess, const StatisticsMachine& machine);
  bool IsEnabled() const;
  // Unless forced, only while enabled.
  bool SendEvent(const StatisticsLib::StatItemEvent& event, bool forced);
  // Records the state with reason 2; switching off from on sends
  // "statisticsDisabled". False without user file or when recording failed.
  bool SetEnabled(bool on);
  void CheckNewPlayer();

  StatisticsLib::IStatisticsAPI* Api() const { return api_.get(); }
  const std::string& UserId() const { return userId_; }

 private:
  void SendNamedEvent(const char* name);

  [[maybe_unused]] const bool firstOption_;
  std::string localLogPath_;
  StatisticsLib::StatisticsSettings settings_;
  std::unique_ptr<StatisticsLib::IStatisticsAPI> api_;
  std::unique_ptr<StatisticsUserFile> userFile_;
  std::string userId_;
};
