#pragma once
// One upload of a JSON text to its target URL with an attempt budget,
// stepped through a request a sender lends it. The direct service's events
// and the batch service's groups are this one machine; they differ in
// their log texts and in whether the answer's body is judged.

#include <cstdint>
#include <memory>
#include <string>

#include "services/statistics/stats_services/senders/stats_http_request.h"

namespace StatisticsLib {

enum StatsUploadState : int32_t {
  UploadWaiting = 0,
  UploadSending = 1,
  UploadDoneOk = 2,
  UploadError = 3,
};

// What tells the two kinds of upload apart.
struct StatsUploadKind {
  // "StatsEventDirect", "StatsEventGroupBatch": the log lines' first word.
  const char* className;
  // "event", "group".
  const char* noun;
  const char* sourceFile;
  // Whether a finished request's answer must pass CheckHttpResponse.
  bool judgesAnswer;
};

class StatsUpload {
 public:
  StatsUpload(const StatsUploadKind& kind, std::string jsonText, std::string url, int32_t attempts);
  virtual ~StatsUpload();
  StatsUpload(const StatsUpload&) = delete;
  StatsUpload& operator=(const StatsUpload&) = delete;

  int32_t GetState() const { return _state; }
  const std::shared_ptr<StatsHttpRequest>& GetHttpRequest() const { return _httpRequest; }
  const std::string& JsonData() const { return _jsonData; }
  const std::string& TargetUrl() const { return _targetUrl; }
  int32_t RemainingAttempts() const { return _remainingAttempts; }

  bool SendEvents(std::shared_ptr<StatsHttpRequest> request);
  void Update();
  // The answer of a request that ended well: an empty body, or JSON whose
  // "status" is "ok" in any case.
  bool CheckHttpResponse() const;

 private:
  void SendHttpRequest();
  void UpdateHttpRequest();
  void SetState(int32_t state);

  const StatsUploadKind& _kind;
  int32_t _state = UploadWaiting;
  int32_t _remainingAttempts;
  std::shared_ptr<StatsHttpRequest> _httpRequest;
  const std::string _targetUrl;
  const std::string _jsonData;
};

}  // namespace StatisticsLib
