#include "services/statistics/stats_services/direct/stats_event_direct.h"

#include <utility>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

StatsEventDirect::StatsEventDirect(std::string jsonText, std::string url, int32_t attempts)
    : _remainingAttempts(attempts), _targetUrl(std::move(url)), _jsonData(std::move(jsonText)) {
  StatsLog(StatsLogInfo, "Creating StatsEventDirect");
}

StatsEventDirect::~StatsEventDirect() { StatsLog(StatsLogInfo, "Destroing StatsEventDirect"); }

void StatsEventDirect::SetState(int32_t state) {
  StatsLog(StatsLogInfo, "StatsEventDirect: Setting state %d -> %d", _state, state);
  _state = state;
}

bool StatsEventDirect::SendEvents(std::shared_ptr<StatsHttpRequestDirect> request) {
  StatsLog(StatsLogInfo, "StatsEventDirect: Sending events");
  _httpRequest = std::move(request);
  SendHttpRequest();
  return true;
}

void StatsEventDirect::SendHttpRequest() {
  StatsLog(StatsLogInfo, "StatsEventDirect: Sending http request");
  if (_remainingAttempts <= 0) {
    StatsLog(StatsLogInfo, "StatsEventDirect: No more remaining attempts, switching to event error");
    SetState(EventError);
    return;
  }
  if (_jsonData.empty()) {
    StatsLog(StatsLogInfo, "StatsEventDirect: The event is empty (no json data), switching to event error");
    SetState(EventError);
    return;
  }
  if (_httpRequest == nullptr) {
    StatsLog(StatsLogError, "StatsEventDirect: The http request is null!");
    SetState(EventError);
    return;
  }
  _httpRequest->Reset();
  _httpRequest->SendData(_targetUrl.c_str(), _jsonData.c_str());
  --_remainingAttempts;
  StatsLog(StatsLogInfo, "StatsEventDirect: New http request created, remaining attempts: %d",
           _remainingAttempts);
  SetState(EventSending);
}

void StatsEventDirect::Update() {
  switch (_state) {
    case EventWaiting:
    case EventDoneOk:
    case EventError:
      break;
    case EventSending:
      UpdateHttpRequest();
      break;
    default:
      StatsLog(StatsLogError, "StatsEventDirect: Unknown state of the event (%d), deleting the event", _state);
      SetState(EventError);
      break;
  }
}

void StatsEventDirect::UpdateHttpRequest() {
  if (_httpRequest == nullptr) {
    StatsLog(StatsLogError, "StatsEventDirect: Update http request - missing http request");
    SetState(EventError);
    return;
  }
  // A refused start leaves the request done without a transfer to step.
  if (_httpRequest->GetState() == RSInProgress) _httpRequest->UpdateRequest();
  switch (_httpRequest->GetState()) {
    case RSReadyForData:
      StatsLog(StatsLogError, "StatsEventDirect: Update http request - the request is in 'waiting for data' state");
      SendHttpRequest();
      break;
    case RSInProgress:
      break;
    case RSDoneOk:
      StatsLog(StatsLogInfo, "StatsEventDirect: Update http request - request ended ok");
      SetState(EventDoneOk);
      break;
    case RSDoneError:
      StatsLog(StatsLogError, "StatsEventDirect: Update http request - request ended with error");
      // A malformed event is refused for good: posting it again cannot help.
      if (_httpRequest->GetHttpCode() == 400) {
        SetState(EventError);
      } else {
        SendHttpRequest();
      }
      break;
    default:
      StatsLog(StatsLogError, "StatsEventDirect: Update http request - request unknown state");
      SetState(EventError);
      break;
  }
}

}  // namespace StatisticsLib
