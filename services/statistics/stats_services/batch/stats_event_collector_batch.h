#pragma once
// The batch service's open group: events gathered as one JSON document and
// cut into a group when enough have come or the oldest has waited long
// enough; each group goes to the sender.

#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_services/batch/stats_event_group_batch.h"

namespace StatisticsLib {

class StatEventContext;

class StatsJsonBuilderBatch {
 public:
  StatsJsonBuilderBatch(const StatisticsSettings& settings, StatsClock clock);
  virtual ~StatsJsonBuilderBatch();
  StatsJsonBuilderBatch(const StatsJsonBuilderBatch&) = delete;
  StatsJsonBuilderBatch& operator=(const StatsJsonBuilderBatch&) = delete;

  void AddEvent(const StatEventContext& context);
  // The open group as one upload, or null when it is empty; either way the
  // builder is empty afterwards.
  std::shared_ptr<StatsEventGroupBatch> BuildGroup();
  void Initialize();
  bool IsEmpty() const { return GetEventCount() == 0; }
  int32_t GetEventCount() const;
  // Seconds since the open group's first event; 0 when the clock went back.
  int64_t GetOldestEventAge() const;

 protected:
  time_t Now() const;

 private:
  StatsClock clock_;
  // Made afresh for every group, so that a group's memory goes with it.
  std::unique_ptr<rapidjson::Document> _document;
  rapidjson::Value _eventList;
  int64_t _firstEventTime = 0;
  const std::string _platform;
  const std::string _collectUrl;
  // Secret: never written into a log line.
  const std::string _hashKey;
  const int32_t _attempts;
};

class StatsEventCollectorBatch final : public StatsJsonBuilderBatch {
 public:
  explicit StatsEventCollectorBatch(const StatisticsSettings& settings, StatsClock clock = {});
  // An open group with events is cut and handed to the sender if it lives.
  ~StatsEventCollectorBatch() override;

  void SetEventSender(std::weak_ptr<StatsEventSenderBatch> sender) { _eventSender = std::move(sender); }
  bool SendEvent(const StatEventContext& context);
  void Simulate();
  void CreateEventGroupAndClear();
  bool ShouldSendEvents() const;

 private:
  std::weak_ptr<StatsEventSenderBatch> _eventSender;
  const int32_t _maxEventAge;
  const int32_t _maxGroupEvents;
};

}  // namespace StatisticsLib
