#pragma once
// Queues uploads, lends each a request from a fixed pool in arrival order,
// steps them every frame, and at destruction keeps posting what is left
// for at most the shutdown time. The direct service's event sender and the
// batch service's group sender are this one sender with their own texts.

#include <cstdint>
#include <memory>
#include <vector>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_services/senders/stats_upload.h"

namespace StatisticsLib {

struct StatsUploadSenderKind {
  // "StatsEventSenderDirect", "StatsEventSenderBatch".
  const char* className;
  // "event", "group", and their capitalised and plural forms.
  const char* noun;
  const char* capitalNoun;
  const char* pluralNoun;
  const char* sourceFile;
  std::shared_ptr<StatsHttpRequest> (*makeRequest)(const StatisticsSettings& settings);
};

struct StatsUploadSenderLimits {
  uint64_t queueLimit = 0;
  int32_t poolSize = 0;
  int32_t shutdownSendTime = 0;
};

class StatsUploadSender {
 public:
  StatsUploadSender(const StatsUploadSenderKind& kind, const StatsUploadSenderLimits& limits,
                    const StatisticsSettings& settings);
  virtual ~StatsUploadSender();
  StatsUploadSender(const StatsUploadSender&) = delete;
  StatsUploadSender& operator=(const StatsUploadSender&) = delete;

  // False when the queue is full: the upload is dropped.
  bool AddNew(std::shared_ptr<StatsUpload> upload);
  void Simulate();
  void AddRequestToPool(const std::shared_ptr<StatsHttpRequest>& httpRequest);
  void CheckIntegrity() const;
  void SimulateSending();
  void AssignRequests();

  size_t WaitingCount() const { return waiting_.size(); }
  size_t SendingCount() const { return sending_.size(); }

 private:
  void InitializePool(const StatisticsSettings& settings);
  void SendSynchronously();

  const StatsUploadSenderKind& kind_;
  std::vector<std::shared_ptr<StatsUpload>> waiting_;
  std::vector<std::shared_ptr<StatsUpload>> sending_;
  std::vector<std::shared_ptr<StatsHttpRequest>> requestPool_;
  const uint64_t maxQueueSize_;
  const int32_t poolSize_;
  const int32_t shutdownSendTime_;
};

}  // namespace StatisticsLib
