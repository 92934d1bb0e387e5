#pragma once
// The direct service's event document: one flat object of the event name,
// the user and session ids when there are any, then the event's items in
// name order.

#include <string>

#include <rapidjson/document.h>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_services/stats_data_item_json.h"

namespace StatisticsLib {

class StatEventContext;

// The member names of the event document's own members.
struct StatsJsonBuilderDirect {
  std::string eventNameKey;
  std::string userIdNameKey;
  std::string sessionNameKey;
};

StatsJsonBuilderDirect DirectKeyNames(const StatisticsSettings& settings);

class StatsDataItemJsonDirect final : public StatsDataItemJson {
 public:
  explicit StatsDataItemJsonDirect(rapidjson::Document::AllocatorType& allocator);

  // Makes this item's value the event's document.
  void SendEvent(const StatEventContext& context, const StatsJsonBuilderDirect& keys);
};

// The compact text of one event's document.
std::string DirectEventText(const StatEventContext& context, const StatsJsonBuilderDirect& keys);

}  // namespace StatisticsLib
