#include "services/statistics/stats_services/batch/stats_event_group_batch.h"

#include <utility>

#include "services/statistics/stats_services/batch/stats_batch_upload.h"

namespace StatisticsLib {

namespace {

constexpr StatsUploadKind kBatchGroupKind{"StatsEventGroupBatch", "group",
                                          "Source\\StatsServices\\Batch\\Senders\\StatsEventGroupBatch", true};

std::shared_ptr<StatsHttpRequest> MakeBatchRequest(const StatisticsSettings& settings) {
  return std::make_shared<StatsHttpRequestBatch>(settings);
}

constexpr StatsUploadSenderKind kBatchSenderKind{"StatsEventSenderBatch", "group", "Group", "groups",
                                                 "Source\\StatsServices\\Batch\\Senders\\StatsEventSenderBatch",
                                                 &MakeBatchRequest};

}  // namespace

StatsEventGroupBatch::StatsEventGroupBatch(std::string jsonText, const std::string& collectUrl,
                                           const std::string& hashKey, int32_t attempts)
    : StatsUpload(kBatchGroupKind, jsonText, BuildBatchTargetUrl(collectUrl, jsonText, hashKey), attempts) {}

StatsEventSenderBatch::StatsEventSenderBatch(const StatisticsSettings& settings)
    : StatsUploadSender(kBatchSenderKind,
                        {settings.batchQueueLimit, settings.batchPoolSize, settings.batchShutdownSendTime},
                        settings) {}

}  // namespace StatisticsLib
