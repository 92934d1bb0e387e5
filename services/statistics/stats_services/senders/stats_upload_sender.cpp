#include "services/statistics/stats_services/senders/stats_upload_sender.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
// The longest wait on a transfer between two passes of the synchronous
// sending at destruction.
constexpr int kUploadShutdownPollMs = 100;
}  // namespace

StatsUploadSender::StatsUploadSender(const StatsUploadSenderKind& kind, const StatsUploadSenderLimits& limits,
                                     const StatisticsSettings& settings)
    : kind_(kind),
      maxQueueSize_(limits.queueLimit),
      poolSize_(limits.poolSize),
      shutdownSendTime_(limits.shutdownSendTime) {
  StatsLog(StatsLogInfo, "Creating %s", kind_.className);
  InitializePool(settings);
}

StatsUploadSender::~StatsUploadSender() {
  StatsLog(StatsLogInfo, "Destroying %s", kind_.className);
  StatsLog(StatsLogInfo, "%s: Deleting the service, sending last events.", kind_.className);
  SendSynchronously();
}

void StatsUploadSender::InitializePool(const StatisticsSettings& settings) {
  StatsLog(StatsLogInfo, "%s: Initializing pool of http requests.", kind_.className);
  requestPool_.clear();
  for (int32_t index = 0; index < poolSize_; ++index) requestPool_.push_back(kind_.makeRequest(settings));
}

bool StatsUploadSender::AddNew(std::shared_ptr<StatsUpload> upload) {
  StatsLog(StatsLogInfo, "%s: Adding new %s", kind_.className, kind_.noun);
  if (waiting_.size() < maxQueueSize_) {
    waiting_.push_back(std::move(upload));
    return true;
  }
  StatsLog(StatsLogError, "%s: Send queue is full (%s count: %d)!", kind_.className, kind_.noun,
           static_cast<int>(waiting_.size()));
  return false;
}

void StatsUploadSender::Simulate() {
  CheckIntegrity();
  SimulateSending();
  AssignRequests();
}

void StatsUploadSender::SimulateSending() {
  std::vector<std::shared_ptr<StatsUpload>> stillSending;
  stillSending.reserve(sending_.size());
  for (std::shared_ptr<StatsUpload>& upload : sending_) {
    if (upload == nullptr) {
      StatsReportFailure(kind_.sourceFile, __LINE__, "SimulateSending", "%s", kind_.noun);
      continue;
    }
    upload->Update();
    switch (upload->GetState()) {
      case UploadDoneOk:
        StatsLog(StatsLogInfo, "%s: %s ended with ok. Deleting %s.", kind_.className, kind_.capitalNoun,
                 kind_.noun);
        AddRequestToPool(upload->GetHttpRequest());
        break;
      case UploadError:
        StatsLog(StatsLogError, "%s: The stats %s ended with error!", kind_.className, kind_.noun);
        AddRequestToPool(upload->GetHttpRequest());
        break;
      default:
        stillSending.push_back(std::move(upload));
        break;
    }
  }
  sending_ = std::move(stillSending);
}

void StatsUploadSender::AddRequestToPool(const std::shared_ptr<StatsHttpRequest>& httpRequest) {
  StatsLog(StatsLogInfo, "%s: Adding http request to pool", kind_.className);
  if (httpRequest == nullptr) {
    StatsReportFailure(kind_.sourceFile, __LINE__, "AddRequestToPool", "httpRequest");
    return;
  }
  if (std::find(requestPool_.begin(), requestPool_.end(), httpRequest) != requestPool_.end()) {
    StatsLog(StatsLogError, "%s: Adding request to pool that is already there!", kind_.className);
    return;
  }
  httpRequest->Reset();
  requestPool_.push_back(httpRequest);
}

void StatsUploadSender::AssignRequests() {
  while (!requestPool_.empty() && !waiting_.empty()) {
    std::shared_ptr<StatsHttpRequest> request = std::move(requestPool_.front());
    requestPool_.erase(requestPool_.begin());
    std::shared_ptr<StatsUpload> upload = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    if (request == nullptr) {
      StatsLog(StatsLogError, "%s: Null http request in the pool.", kind_.className);
      // The upload keeps its place for the next request.
      if (upload != nullptr) waiting_.insert(waiting_.begin(), std::move(upload));
      continue;
    }
    if (upload == nullptr) {
      StatsLog(StatsLogError, "%s: Null stats %s in the queue of the waiting %s.", kind_.className, kind_.noun,
               kind_.pluralNoun);
      requestPool_.insert(requestPool_.begin(), std::move(request));
      continue;
    }
    upload->SendEvents(std::move(request));
    sending_.push_back(std::move(upload));
  }
}

void StatsUploadSender::CheckIntegrity() const {
  const char* const source = kind_.sourceFile;
  if (requestPool_.size() + sending_.size() != static_cast<size_t>(std::max(poolSize_, 0))) {
    StatsReportFailure(source, __LINE__, "CheckIntegrity", "Http request dissapeared!");
  }
  for (const auto& request : requestPool_) {
    if (request == nullptr) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "request");
    } else if (request->GetState() != RSReadyForData) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "The request is in the pool is in incorrect state: %d",
                         request->GetState());
    }
  }
  for (const auto& upload : waiting_) {
    if (upload == nullptr) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "%s", kind_.noun);
    } else if (upload->GetState() != UploadWaiting) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "The %s in queue is in wrong state: %d", kind_.noun,
                         upload->GetState());
    }
  }
  for (const auto& upload : sending_) {
    if (upload == nullptr) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "%s", kind_.noun);
      continue;
    }
    if (upload->GetState() == UploadWaiting) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "The %s in sending list is in wrong state: %d",
                         kind_.noun, upload->GetState());
    }
    if (upload->GetHttpRequest() == nullptr) {
      StatsReportFailure(source, __LINE__, "CheckIntegrity", "The %s in sending list has no request", kind_.noun);
    }
  }
}

void StatsUploadSender::SendSynchronously() {
  StatsLog(StatsLogInfo, "%s: Starting synch. sending of %s.", kind_.className, kind_.pluralNoun);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::seconds(std::max(shutdownSendTime_, 0));
  while ((!waiting_.empty() || !sending_.empty()) && std::chrono::steady_clock::now() - start < limit) {
    CheckIntegrity();
    SimulateSending();
    AssignRequests();
    // Waits on a running transfer instead of spinning between passes.
    for (const auto& upload : sending_) {
      if (upload != nullptr && upload->GetHttpRequest() != nullptr) {
        curl_multi_poll(upload->GetHttpRequest()->MultiHandle(), nullptr, 0, kUploadShutdownPollMs, nullptr);
        break;
      }
    }
  }
}

}  // namespace StatisticsLib
