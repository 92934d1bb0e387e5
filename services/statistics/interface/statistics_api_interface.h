#pragma once
// The statistics library's front: events in, one step a frame.

#include <string>

namespace StatisticsLib {

class IStatisticsIdManager;
class StatItemEvent;

class IStatisticsAPI {
 public:
  virtual ~IStatisticsAPI() = default;
  virtual bool SendEvent(const StatItemEvent& event) = 0;
  virtual void InitIdManager(const std::string& userId, const std::string& sessionId) = 0;
  // Null until InitIdManager.
  virtual IStatisticsIdManager* GetIdManager() = 0;
  virtual void Simulate() = 0;
};

}  // namespace StatisticsLib
