#pragma once
// Queues direct-service events, lends each a request from a fixed pool in
// arrival order, steps them every frame, and at destruction keeps posting
// what is left for at most the shutdown time.

#include <cstdint>
#include <memory>
#include <vector>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_services/direct/stats_event_direct.h"

namespace StatisticsLib {

class StatsEventSenderDirect {
 public:
  explicit StatsEventSenderDirect(const StatisticsSettings& settings);
  ~StatsEventSenderDirect();
  StatsEventSenderDirect(const StatsEventSenderDirect&) = delete;
  StatsEventSenderDirect& operator=(const StatsEventSenderDirect&) = delete;

  // False when the queue is full: the event is dropped.
  bool AddNewEvent(std::shared_ptr<StatsEventDirect> event);
  void Simulate();
  void AddRequestToPool(const std::shared_ptr<StatsHttpRequestDirect>& httpRequest);
  void CheckIntegrity() const;
  void SimulateSendingEvents();
  void InitializePool(const StatisticsSettings& settings);
  void AssignRequests();

  size_t WaitingCount() const { return eventsWaiting.size(); }
  size_t SendingCount() const { return eventsSending.size(); }

 private:
  void SendEventsSynchronously();

  std::vector<std::shared_ptr<StatsEventDirect>> eventsWaiting;
  std::vector<std::shared_ptr<StatsEventDirect>> eventsSending;
  std::vector<std::shared_ptr<StatsHttpRequestDirect>> requestPool;
  const uint64_t _maxQueueSize;
  const int32_t _poolSize;
  const int32_t _shutdownSendTime;
};

}  // namespace StatisticsLib
