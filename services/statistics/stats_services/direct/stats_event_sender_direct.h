#pragma once
// Queues direct-service events, lends each a request from a fixed pool in
// arrival order, steps them every frame, and at destruction keeps posting
// what is left for at most the shutdown time.

#include <memory>
#include <utility>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_services/direct/stats_event_direct.h"
#include "services/statistics/stats_services/senders/stats_upload_sender.h"

namespace StatisticsLib {

class StatsEventSenderDirect final : public StatsUploadSender {
 public:
  explicit StatsEventSenderDirect(const StatisticsSettings& settings);

  // False when the queue is full: the event is dropped.
  bool AddNewEvent(std::shared_ptr<StatsEventDirect> event) { return AddNew(std::move(event)); }
};

}  // namespace StatisticsLib
