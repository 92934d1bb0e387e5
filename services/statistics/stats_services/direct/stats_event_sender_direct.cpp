#include "services/statistics/stats_services/direct/stats_event_sender_direct.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
constexpr const char* kDirectSenderSource = "Source\\StatsServices\\Direct\\Senders\\StatsEventSenderDirect";
// The longest wait on a transfer between two passes of the synchronous
// sending at destruction.
constexpr int kDirectShutdownPollMs = 100;
}  // namespace

StatsEventSenderDirect::StatsEventSenderDirect(const StatisticsSettings& settings)
    : _maxQueueSize(settings.directQueueLimit),
      _poolSize(settings.directPoolSize),
      _shutdownSendTime(settings.directShutdownSendTime) {
  StatsLog(StatsLogInfo, "Creating StatsEventSenderDirect");
  InitializePool(settings);
}

StatsEventSenderDirect::~StatsEventSenderDirect() {
  StatsLog(StatsLogInfo, "Destroying StatsEventSenderDirect");
  StatsLog(StatsLogInfo, "StatsEventSenderDirect: Deleting the service, sending last events.");
  SendEventsSynchronously();
}

void StatsEventSenderDirect::InitializePool(const StatisticsSettings& settings) {
  StatsLog(StatsLogInfo, "StatsEventSenderDirect: Initializing pool of http requests.");
  requestPool.clear();
  for (int32_t index = 0; index < _poolSize; ++index) {
    requestPool.push_back(std::make_shared<StatsHttpRequestDirect>(settings));
  }
}

bool StatsEventSenderDirect::AddNewEvent(std::shared_ptr<StatsEventDirect> event) {
  StatsLog(StatsLogInfo, "StatsEventSenderDirect: Adding new event");
  if (eventsWaiting.size() < _maxQueueSize) {
    eventsWaiting.push_back(std::move(event));
    return true;
  }
  StatsLog(StatsLogError, "StatsEventSenderDirect: Send queue is full (event count: %d)!",
           static_cast<int>(eventsWaiting.size()));
  return false;
}

void StatsEventSenderDirect::Simulate() {
  CheckIntegrity();
  SimulateSendingEvents();
  AssignRequests();
}

void StatsEventSenderDirect::SimulateSendingEvents() {
  std::vector<std::shared_ptr<StatsEventDirect>> stillSending;
  stillSending.reserve(eventsSending.size());
  for (std::shared_ptr<StatsEventDirect>& event : eventsSending) {
    if (event == nullptr) {
      StatsReportFailure(kDirectSenderSource, __LINE__, "SimulateSendingEvents", "event");
      continue;
    }
    event->Update();
    switch (event->GetState()) {
      case EventDoneOk:
        StatsLog(StatsLogInfo, "StatsEventSenderDirect: Event ended with ok. Deleting event.");
        AddRequestToPool(event->GetHttpRequest());
        break;
      case EventError:
        StatsLog(StatsLogError, "StatsEventSenderDirect: The stats event ended with error!");
        AddRequestToPool(event->GetHttpRequest());
        break;
      default:
        stillSending.push_back(std::move(event));
        break;
    }
  }
  eventsSending = std::move(stillSending);
}

void StatsEventSenderDirect::AddRequestToPool(const std::shared_ptr<StatsHttpRequestDirect>& httpRequest) {
  StatsLog(StatsLogInfo, "StatsEventSenderDirect: Adding http request to pool");
  if (httpRequest == nullptr) {
    StatsReportFailure(kDirectSenderSource, __LINE__, "AddRequestToPool", "httpRequest");
    return;
  }
  if (std::find(requestPool.begin(), requestPool.end(), httpRequest) != requestPool.end()) {
    StatsLog(StatsLogError, "StatsEventSenderDirect: Adding request to pool that is already there!");
    return;
  }
  httpRequest->Reset();
  requestPool.push_back(httpRequest);
}

void StatsEventSenderDirect::AssignRequests() {
  while (!requestPool.empty() && !eventsWaiting.empty()) {
    std::shared_ptr<StatsHttpRequestDirect> request = std::move(requestPool.front());
    requestPool.erase(requestPool.begin());
    std::shared_ptr<StatsEventDirect> event = std::move(eventsWaiting.front());
    eventsWaiting.erase(eventsWaiting.begin());
    if (request == nullptr) {
      StatsLog(StatsLogError, "StatsEventSenderDirect: Null http request in the pool.");
      // The event keeps its place for the next request.
      if (event != nullptr) eventsWaiting.insert(eventsWaiting.begin(), std::move(event));
      continue;
    }
    if (event == nullptr) {
      StatsLog(StatsLogError, "StatsEventSenderDirect: Null stats event in the queue of the waiting events.");
      requestPool.insert(requestPool.begin(), std::move(request));
      continue;
    }
    event->SendEvents(std::move(request));
    eventsSending.push_back(std::move(event));
  }
}

void StatsEventSenderDirect::CheckIntegrity() const {
  const auto fail = [](int line, const char* text) {
    StatsReportFailure(kDirectSenderSource, line, "CheckIntegrity", "%s", text);
  };
  if (requestPool.size() + eventsSending.size() != static_cast<size_t>(std::max(_poolSize, 0))) {
    fail(__LINE__, "Http request dissapeared!");
  }
  for (const auto& request : requestPool) {
    if (request == nullptr) {
      fail(__LINE__, "request");
    } else if (request->GetState() != RSReadyForData) {
      StatsReportFailure(kDirectSenderSource, __LINE__, "CheckIntegrity",
                         "The request is in the pool is in incorrect state: %d", request->GetState());
    }
  }
  for (const auto& event : eventsWaiting) {
    if (event == nullptr) {
      fail(__LINE__, "event");
    } else if (event->GetState() != EventWaiting) {
      StatsReportFailure(kDirectSenderSource, __LINE__, "CheckIntegrity",
                         "The event in queue is in wrong state: %d", event->GetState());
    }
  }
  for (const auto& event : eventsSending) {
    if (event == nullptr) {
      fail(__LINE__, "event");
      continue;
    }
    if (event->GetState() == EventWaiting) {
      StatsReportFailure(kDirectSenderSource, __LINE__, "CheckIntegrity",
                         "The event in sending list is in wrong state: %d", event->GetState());
    }
    if (event->GetHttpRequest() == nullptr) fail(__LINE__, "The event in sending list has no request");
  }
}

void StatsEventSenderDirect::SendEventsSynchronously() {
  StatsLog(StatsLogInfo, "StatsEventSenderDirect: Starting synch. sending of events.");
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::seconds(std::max(_shutdownSendTime, 0));
  while ((!eventsWaiting.empty() || !eventsSending.empty()) &&
         std::chrono::steady_clock::now() - start < limit) {
    CheckIntegrity();
    SimulateSendingEvents();
    AssignRequests();
    // Waits on a running transfer instead of spinning between passes.
    for (const auto& event : eventsSending) {
      if (event != nullptr && event->GetHttpRequest() != nullptr) {
        curl_multi_poll(event->GetHttpRequest()->MultiHandle(), nullptr, 0, kDirectShutdownPollMs, nullptr);
        break;
      }
    }
  }
}

}  // namespace StatisticsLib
