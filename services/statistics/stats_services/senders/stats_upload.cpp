#include "services/statistics/stats_services/senders/stats_upload.h"

#include <utility>

#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/batch/stats_batch_upload.h"

namespace StatisticsLib {

StatsUpload::StatsUpload(const StatsUploadKind& kind, std::string jsonText, std::string url, int32_t attempts)
    : _kind(kind), _remainingAttempts(attempts), _targetUrl(std::move(url)), _jsonData(std::move(jsonText)) {
  StatsLog(StatsLogInfo, "Creating %s", _kind.className);
}

StatsUpload::~StatsUpload() { StatsLog(StatsLogInfo, "Destroing %s", _kind.className); }

void StatsUpload::SetState(int32_t state) {
  StatsLog(StatsLogInfo, "%s: Setting state %d -> %d", _kind.className, _state, state);
  _state = state;
}

bool StatsUpload::SendEvents(std::shared_ptr<StatsHttpRequest> request) {
  StatsLog(StatsLogInfo, "%s: Sending events", _kind.className);
  _httpRequest = std::move(request);
  SendHttpRequest();
  return true;
}

void StatsUpload::SendHttpRequest() {
  StatsLog(StatsLogInfo, "%s: Sending http request", _kind.className);
  if (_remainingAttempts <= 0) {
    StatsLog(StatsLogInfo, "%s: No more remaining attempts, switching to %s error", _kind.className, _kind.noun);
    SetState(UploadError);
    return;
  }
  if (_jsonData.empty()) {
    StatsLog(StatsLogInfo, "%s: The %s is empty (no json data), switching to %s error", _kind.className,
             _kind.noun, _kind.noun);
    SetState(UploadError);
    return;
  }
  if (_httpRequest == nullptr) {
    StatsLog(StatsLogError, "%s: The http request is null!", _kind.className);
    SetState(UploadError);
    return;
  }
  _httpRequest->Reset();
  _httpRequest->SendData(_targetUrl.c_str(), _jsonData.c_str());
  --_remainingAttempts;
  StatsLog(StatsLogInfo, "%s: New http request created, remaining attempts: %d", _kind.className,
           _remainingAttempts);
  SetState(UploadSending);
}

void StatsUpload::Update() {
  switch (_state) {
    case UploadWaiting:
    case UploadDoneOk:
    case UploadError:
      break;
    case UploadSending:
      UpdateHttpRequest();
      break;
    default:
      StatsLog(StatsLogError, "%s: Unknown state of the %s (%d), deleting the %s", _kind.className, _kind.noun,
               _state, _kind.noun);
      SetState(UploadError);
      break;
  }
}

void StatsUpload::UpdateHttpRequest() {
  if (_httpRequest == nullptr) {
    StatsLog(StatsLogError, "%s: Update http request - missing http request", _kind.className);
    SetState(UploadError);
    return;
  }
  // A refused start leaves the request done without a transfer to step.
  if (_httpRequest->GetState() == RSInProgress) _httpRequest->UpdateRequest();
  switch (_httpRequest->GetState()) {
    case RSReadyForData:
      StatsLog(StatsLogError, "%s: Update http request - the request is in 'waiting for data' state",
               _kind.className);
      SendHttpRequest();
      break;
    case RSInProgress:
      break;
    case RSDoneOk:
      StatsLog(StatsLogInfo, "%s: Update http request - request ended ok", _kind.className);
      // An answer the service did not accept is not posted again.
      SetState(!_kind.judgesAnswer || CheckHttpResponse() ? UploadDoneOk : UploadError);
      break;
    case RSDoneError:
      StatsLog(StatsLogError, "%s: Update http request - request ended with error", _kind.className);
      // A malformed upload is refused for good: posting it again cannot help.
      if (_httpRequest->GetHttpCode() == 400) {
        SetState(UploadError);
      } else {
        SendHttpRequest();
      }
      break;
    default:
      StatsLog(StatsLogError, "%s: Update http request - request unknown state", _kind.className);
      SetState(UploadError);
      break;
  }
}

bool StatsUpload::CheckHttpResponse() const {
  if (_httpRequest == nullptr) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "CheckHttpResponse", "_httpRequest");
    return false;
  }
  StatsLog(StatsLogInfo, "%s: Response from the service (httpCode: %d).", _kind.className,
           _httpRequest->GetHttpCode());
  if (_httpRequest->GetState() != RSDoneOk) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "CheckHttpResponse",
                       "_httpRequest->GetState() == StatsHttpRequest::RSDoneOk");
    return false;
  }
  return CheckBatchResponseBody(_httpRequest->GetResponse());
}

}  // namespace StatisticsLib
