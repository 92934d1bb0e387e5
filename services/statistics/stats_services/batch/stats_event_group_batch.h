#pragma once
// One group of batch-service events posted as one document to the collect
// URL signed with its MD5; done only when the service's answer accepts it.

#include <cstdint>
#include <memory>
#include <string>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_services/senders/stats_upload.h"
#include "services/statistics/stats_services/senders/stats_upload_sender.h"

namespace StatisticsLib {

enum StatsEventGroupBatchState : int32_t {
  GroupWaiting = UploadWaiting,
  GroupSending = UploadSending,
  GroupDoneOk = UploadDoneOk,
  GroupError = UploadError,
};

class StatsEventGroupBatch final : public StatsUpload {
 public:
  StatsEventGroupBatch(std::string jsonText, const std::string& collectUrl, const std::string& hashKey,
                       int32_t attempts);
};

class StatsEventSenderBatch final : public StatsUploadSender {
 public:
  explicit StatsEventSenderBatch(const StatisticsSettings& settings);

  // A group past the queue limit is dropped with the queue-full line.
  void AddNewGroup(std::shared_ptr<StatsEventGroupBatch> group) { AddNew(std::move(group)); }
};

}  // namespace StatisticsLib
