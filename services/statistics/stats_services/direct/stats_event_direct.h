#pragma once
// One event's upload to the direct service: its JSON text, its target URL
// and an attempt budget, stepped through a request lent by the sender.

#include <cstdint>
#include <string>

#include "services/statistics/stats_services/senders/stats_upload.h"

namespace StatisticsLib {

enum StatsEventDirectState : int32_t {
  EventWaiting = UploadWaiting,
  EventSending = UploadSending,
  EventDoneOk = UploadDoneOk,
  EventError = UploadError,
};

class StatsEventDirect final : public StatsUpload {
 public:
  StatsEventDirect(std::string jsonText, std::string url, int32_t attempts);
};

}  // namespace StatisticsLib
