#pragma once
// The process's telemetry: set up at start, stepped once a frame and torn
// down at exit, when the services post what they still hold.

#include <memory>
#include <string>
#include <vector>

#include "services/telemetry/statistics_client.h"

// The command line's tokens: runs of non-blanks, or texts in double quotes
// with the quotes removed.
std::vector<std::string> StatisticsOptionTokens(const std::string& commandLine);

class StatisticsManager {
 public:
  StatisticsManager() = default;
  StatisticsManager(const StatisticsManager&) = delete;
  StatisticsManager& operator=(const StatisticsManager&) = delete;

  // Replaces an earlier client.
  void Init(const std::string& commandLine, bool fileAccess, const StatisticsMachine& machine,
            const TelemetryTarget& target);
  bool IsEnabled() const;
  bool SendEvent(const StatisticsLib::StatItemEvent& event);
  bool SetEnabled(bool on);
  void Simulate();
  void Destroy();

  StatisticsClient* Client() const { return client_.get(); }

 private:
  std::unique_ptr<StatisticsClient> client_;
  bool firstOption_ = false;
  bool localLogOption_ = false;
};

StatisticsManager& GetStatisticsManager();
