#pragma once
// One event's upload to the direct service: its JSON text, its target URL
// and an attempt budget, stepped through a request lent by the sender.

#include <cstdint>
#include <memory>
#include <string>

#include "services/statistics/stats_services/senders/stats_http_request.h"

namespace StatisticsLib {

enum StatsEventDirectState : int32_t {
  EventWaiting = 0,
  EventSending = 1,
  EventDoneOk = 2,
  EventError = 3,
};

class StatsEventDirect {
 public:
  StatsEventDirect(std::string jsonText, std::string url, int32_t attempts);
  ~StatsEventDirect();
  StatsEventDirect(const StatsEventDirect&) = delete;
  StatsEventDirect& operator=(const StatsEventDirect&) = delete;

  int32_t GetState() const { return _state; }
  const std::shared_ptr<StatsHttpRequestDirect>& GetHttpRequest() const { return _httpRequest; }
  const std::string& JsonData() const { return _jsonData; }
  int32_t RemainingAttempts() const { return _remainingAttempts; }

  bool SendEvents(std::shared_ptr<StatsHttpRequestDirect> request);
  void Update();

 private:
  void SendHttpRequest();
  void UpdateHttpRequest();
  void SetState(int32_t state);

  int32_t _state = EventWaiting;
  int32_t _remainingAttempts;
  std::shared_ptr<StatsHttpRequestDirect> _httpRequest;
  const std::string _targetUrl;
  const std::string _jsonData;
};

}  // namespace StatisticsLib
