#include "services/statistics/stats_services/senders/stats_http_request.h"

#include <algorithm>
#include <cstring>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {

constexpr StatsHttpRequestKind kBatchRequestKind{
    "StatsHttpRequestBatch", "Source\\StatsServices\\Batch\\Senders\\StatsHttpRequestBatch", false};
constexpr StatsHttpRequestKind kDirectRequestKind{
    "StatsHttpRequestDirect", "Source\\StatsServices\\Direct\\Senders\\StatsHttpRequestDirect", true};

}  // namespace

const char* StatsAllowedProtocols(const char* url) {
  const char* const httpsOnly = "https";
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return httpsOnly;
  const char* allowed = httpsOnly;
  if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        std::strcmp(scheme, "http") == 0 && std::strcmp(host, "127.0.0.1") == 0) {
      allowed = "http,https";
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return allowed;
}

StatsHttpRequest::StatsHttpRequest(const StatsHttpRequestKind& kind,
                                   const std::string& contentTypeHeader,
                                   const std::string* writeKeyHeader, uint32_t requestTimeout,
                                   uint32_t connectTimeout)
    : _kind(kind) {
  StatsLog(StatsLogInfo, "Creating %s", _kind.className);
  InitRequest(contentTypeHeader, writeKeyHeader, requestTimeout, connectTimeout);
  Reset();
}

StatsHttpRequest::~StatsHttpRequest() {
  if (_attached) curl_multi_remove_handle(_curlMultihandle, _curlHandle);
  if (_curlHandle != nullptr) curl_easy_cleanup(_curlHandle);
  if (_curlMultihandle != nullptr) curl_multi_cleanup(_curlMultihandle);
  curl_slist_free_all(_headers);
}

void StatsHttpRequest::InitRequest(const std::string& contentTypeHeader,
                                   const std::string* writeKeyHeader, uint32_t requestTimeout,
                                   uint32_t connectTimeout) {
  StatsLog(StatsLogInfo, "%s: Initializing request", _kind.className);
  _curlHandle = curl_easy_init();
  if (_curlHandle == nullptr) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "InitRequest", "_curlHandle");
    return;
  }
  _curlMultihandle = curl_multi_init();
  if (_curlMultihandle == nullptr) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "InitRequest", "_curlMultihandle");
    return;
  }
  _headers = curl_slist_append(_headers, contentTypeHeader.c_str());
  if (writeKeyHeader != nullptr) _headers = curl_slist_append(_headers, writeKeyHeader->c_str());
  curl_easy_setopt(_curlHandle, CURLOPT_HTTPHEADER, _headers);
  curl_easy_setopt(_curlHandle, CURLOPT_TIMEOUT, static_cast<long>(requestTimeout));
  curl_easy_setopt(_curlHandle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
  ClearResponse();
  curl_easy_setopt(_curlHandle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(_curlHandle, CURLOPT_WRITEFUNCTION, &StatsHttpRequest::WriteResponse);
  curl_easy_setopt(_curlHandle, CURLOPT_ERRORBUFFER, _errorBuffer.data());
  // A pool of requests on the stepping thread: no signals for timeouts.
  curl_easy_setopt(_curlHandle, CURLOPT_NOSIGNAL, 1L);
}

size_t StatsHttpRequest::WriteResponse(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<StatsHttpRequest*>(self);
  const size_t received = size * count;
  const size_t room = kStatsResponseBytesKept - std::min(kStatsResponseBytesKept, request->_response.size());
  request->_response.append(data, std::min(room, received));
  return received;
}

void StatsHttpRequest::ClearResponse() {
  _response.clear();
  _httpCode = -1;
  _errorBuffer.fill('\0');
}

void StatsHttpRequest::SetState(int32_t state) {
  StatsLog(StatsLogInfo, "%s: setting state %d -> %d", _kind.className, _state, state);
  _state = state;
}

void StatsHttpRequest::Reset() {
  StatsLog(StatsLogInfo, "%s: Reseting request, current state: %d", _kind.className, _state);
  switch (_state) {
    case RSInProgress:
      StatsLog(StatsLogError, "%s: Trying to reset the http request that is still in progress!",
               _kind.className);
      break;
    case RSReadyForData:
    case RSDoneOk:
    case RSDoneError:
      break;
    default:
      StatsLog(StatsLogError, "%s: Unknown http request state.", _kind.className);
      break;
  }
  // Detached whatever the state, so a handle never stays in its multi
  // handle across uploads.
  if (_attached) {
    curl_multi_remove_handle(_curlMultihandle, _curlHandle);
    _attached = false;
  }
  if (_state != RSReadyForData) SetState(RSReadyForData);
  ClearResponse();
  _runningHandles = 0;
  if (_curlHandle != nullptr) {
    curl_easy_setopt(_curlHandle, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    curl_easy_setopt(_curlHandle, CURLOPT_POSTFIELDSIZE, 0L);
  }
}

bool StatsHttpRequest::SendData(const char* url, const char* text) {
  if (GetState() != RSReadyForData) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "SendData", "GetState() == RSReadyForData");
    return false;
  }
  if (_kind.direct) {
    StatsLog(StatsLogInfo, "%s: Starting the http request to: %s, data: ", _kind.className, url);
    StatsLogRaw(StatsLogInfo, text);
  } else {
    StatsLog(StatsLogInfo, "%s: Starting the http request", _kind.className);
  }
  if (_curlHandle == nullptr || _curlMultihandle == nullptr) {
    // A request whose handles could not be made fails every use.
    SetState(RSDoneError);
    return !_kind.direct;
  }
  curl_easy_setopt(_curlHandle, CURLOPT_URL, url);
  curl_easy_setopt(_curlHandle, CURLOPT_PROTOCOLS_STR, StatsAllowedProtocols(url));
  curl_easy_setopt(_curlHandle, CURLOPT_POSTFIELDS, text);
  curl_easy_setopt(_curlHandle, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(text)));
  const CURLMcode added = curl_multi_add_handle(_curlMultihandle, _curlHandle);
  if (added != CURLM_OK) {
    if (_kind.direct) {
      StatsLog(StatsLogError, "%s: the request failed to start: %d - %s", _kind.className,
               static_cast<int>(added), curl_multi_strerror(added));
      SetState(RSDoneError);
      return false;
    }
    // The Batch group treats the request as running: end it as failed so
    // it is not waited on for ever.
    SetState(RSDoneError);
    return true;
  }
  _attached = true;
  SetState(RSInProgress);
  UpdateRequest();
  return true;
}

void StatsHttpRequest::UpdateRequest() {
  if (GetState() != RSInProgress) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "UpdateRequest", "GetState() == RSInProgress");
    return;
  }
  int running = 0;
  const CURLMcode performed = curl_multi_perform(_curlMultihandle, &running);
  if (performed != CURLM_OK) {
    StatsLog(StatsLogError, "%s: the request failed with code: %d - %s", _kind.className,
             static_cast<int>(performed), curl_multi_strerror(performed));
    SetState(RSDoneError);
    return;
  }
  int waiting = 0;
  while (CURLMsg* message = curl_multi_info_read(_curlMultihandle, &waiting)) {
    if (message->msg == CURLMSG_DONE) OnRequestFinished();
  }
  if (running > 1) {
    StatsReportFailure(_kind.sourceFile, __LINE__, "UpdateRequest",
                       "Invalid number of handles in http request: %d", running);
  }
  _runningHandles = running;
}

void StatsHttpRequest::OnRequestFinished() {
  long code = 0;
  curl_easy_getinfo(_curlHandle, CURLINFO_RESPONSE_CODE, &code);
  _httpCode = static_cast<int32_t>(code);
  if (_kind.direct) {
    StatsLog(StatsLogInfo, "%s: the request has finished with httpCode: %d, data: ", _kind.className,
             _httpCode);
    StatsLogRaw(StatsLogInfo, _response.c_str());
  } else {
    StatsLog(StatsLogInfo, "%s: the request has finished with httpCode: %d", _kind.className,
             _httpCode);
  }
  if (_httpCode == 200 || _httpCode == 204) {
    SetState(RSDoneOk);
  } else {
    if (_kind.direct) {
      StatsLog(StatsLogError, "%s: Http request: the request ended with error: %d - %s",
               _kind.className, _httpCode, _errorBuffer.data());
    } else {
      StatsLog(StatsLogError, "%s: Http request: the request ended with error: %d", _kind.className,
               _httpCode);
    }
    SetState(RSDoneError);
  }
  curl_multi_remove_handle(_curlMultihandle, _curlHandle);
  _attached = false;
}

StatsHttpRequestBatch::StatsHttpRequestBatch(const StatisticsSettings& settings)
    : StatsHttpRequest(kBatchRequestKind, settings.batchContentTypeHeader, nullptr,
                       settings.batchRequestTimeout, settings.batchConnectTimeout) {}

StatsHttpRequestBatch::~StatsHttpRequestBatch() {
  StatsLog(StatsLogInfo, "Destroying StatsHttpRequestBatch");
  StatsLog(StatsLogInfo, "StatsHttpRequestBatch: Cleaning up all the curl stuff");
}

StatsHttpRequestDirect::StatsHttpRequestDirect(const StatisticsSettings& settings)
    : StatsHttpRequest(kDirectRequestKind, settings.directContentTypeHeader,
                       &settings.directWriteKeyHeader, settings.directRequestTimeout,
                       settings.directConnectTimeout) {}

StatsHttpRequestDirect::~StatsHttpRequestDirect() {
  StatsLog(StatsLogInfo, "Destroying StatsHttpRequestDirect");
  StatsLog(StatsLogInfo, "StatsHttpRequestDirect: Cleaning up all the curl stuff");
}

}  // namespace StatisticsLib
