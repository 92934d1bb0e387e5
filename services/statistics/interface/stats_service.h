#pragma once
// A service the statistics library hands every event to.

namespace StatisticsLib {

class StatEventContext;

class IStatsService {
 public:
  virtual ~IStatsService() = default;
  virtual bool SendEvent(const StatEventContext& context) = 0;
  // The per-frame step.
  virtual void Simulate() = 0;
};

}  // namespace StatisticsLib
