#pragma once
// One JSON text posted to one URL at a time through libcurl's multi
// interface, stepped without ever waiting. A sender keeps a fixed pool of
// these and reuses each for many uploads: reset, send, step until done.
// The Batch and Direct requests are one machine that differs in its
// headers, timeouts, log texts and whether a refused start is checked.

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <string>

#include "services/statistics/interface/statistics_settings.h"

namespace StatisticsLib {

enum StatsHttpRequestState : int32_t {
  RSReadyForData = 0,
  RSInProgress = 1,
  RSDoneOk = 2,
  RSDoneError = 3,
};

// Bytes of a response body kept; the rest is dropped while the transfer
// is still judged by its status.
inline constexpr size_t kStatsResponseBytesKept = 64 * 1024;

// What tells the two kinds of request apart.
struct StatsHttpRequestKind {
  const char* className;
  const char* sourceFile;
  // The Direct request logs the URL with the posted text and the body of
  // the answer, and treats a refused start as a failure.
  bool direct;
};

class StatsHttpRequest {
 public:
  StatsHttpRequest(const StatsHttpRequest&) = delete;
  StatsHttpRequest& operator=(const StatsHttpRequest&) = delete;
  virtual ~StatsHttpRequest();

  void Reset();
  // Starts posting `text` up to its first zero byte to `url`. Neither is
  // copied: both must stay unchanged until the next Reset.
  bool SendData(const char* url, const char* text);
  // One perform of the multi handle; never waits.
  void UpdateRequest();

  int32_t GetState() const { return _state; }
  int32_t GetHttpCode() const { return _httpCode; }
  const std::string& GetResponse() const { return _response; }
  const char* GetErrorText() const { return _errorBuffer.data(); }
  // The multi handle, for a caller that waits on the transfer's sockets.
  CURLM* MultiHandle() const { return _curlMultihandle; }

 protected:
  StatsHttpRequest(const StatsHttpRequestKind& kind, const std::string& contentTypeHeader,
                   const std::string* writeKeyHeader, uint32_t requestTimeout,
                   uint32_t connectTimeout);

 private:
  static size_t WriteResponse(char* data, size_t size, size_t count, void* self);
  void InitRequest(const std::string& contentTypeHeader, const std::string* writeKeyHeader,
                   uint32_t requestTimeout, uint32_t connectTimeout);
  void ClearResponse();
  void SetState(int32_t state);
  void OnRequestFinished();

  const StatsHttpRequestKind _kind;
  int32_t _state = RSReadyForData;
  CURL* _curlHandle = nullptr;
  CURLM* _curlMultihandle = nullptr;
  curl_slist* _headers = nullptr;
  bool _attached = false;
  int32_t _runningHandles = 0;
  std::string _response;
  int32_t _httpCode = -1;
  std::array<char, CURL_ERROR_SIZE> _errorBuffer{};
};

class StatsHttpRequestBatch final : public StatsHttpRequest {
 public:
  explicit StatsHttpRequestBatch(const StatisticsSettings& settings);
  ~StatsHttpRequestBatch() override;
};

class StatsHttpRequestDirect final : public StatsHttpRequest {
 public:
  explicit StatsHttpRequestDirect(const StatisticsSettings& settings);
  ~StatsHttpRequestDirect() override;
};

// "https", or "http,https" for a plain http URL whose host is 127.0.0.1:
// a configured host can never switch the scheme to anything else.
const char* StatsAllowedProtocols(const char* url);

}  // namespace StatisticsLib
