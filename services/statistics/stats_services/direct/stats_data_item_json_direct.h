#pragma once
// The direct service's event document: one flat object of the event name,
// the user and session ids when there are any, then the event's items in
// name order. Each value is written to the text as the items export it, so
// one event costs one pass and no tree.

#include <cstdint>
#include <string>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/interface/stats_data_item.h"
#include "services/statistics/stats_services/stats_json.h"

namespace StatisticsLib {

class StatEventContext;

// The member names of the event document's own members.
struct StatsJsonBuilderDirect {
  std::string eventNameKey;
  std::string userIdNameKey;
  std::string sessionNameKey;
};

StatsJsonBuilderDirect DirectKeyNames(const StatisticsSettings& settings);

class StatsDataItemJsonDirect final : public IStatsDataItem {
 public:
  explicit StatsDataItemJsonDirect(StatsJsonTextWriter& writer);
  ~StatsDataItemJsonDirect() override;
  StatsDataItemJsonDirect(const StatsDataItemJsonDirect&) = delete;
  StatsDataItemJsonDirect& operator=(const StatsDataItemJsonDirect&) = delete;

  // Writes the event's document.
  void SendEvent(const StatEventContext& context, const StatsJsonBuilderDirect& keys);

  void AddText(const std::string& text) override;
  void AddInt(int32_t value) override;
  void AddFloat(float value) override;
  void AddBool(bool value) override;
  void AddObject(const StatItemMap& items) override;
  void AddArray(const StatItemList& items) override;

 private:
  StatsJsonTextWriter& writer_;
  // The event's own object: its members go into the open root object.
  bool mergeIntoRoot_ = false;
};

// The compact text of one event's document.
std::string DirectEventText(const StatEventContext& context, const StatsJsonBuilderDirect& keys);

}  // namespace StatisticsLib
