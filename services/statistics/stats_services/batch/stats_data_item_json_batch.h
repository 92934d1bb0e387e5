#pragma once
// The batch service's event object: its local time stamp with the zone
// offset, the name, the user and session ids (empty ones included) and the
// event's items with the platform under "eventParams".

#include <ctime>
#include <string>

#include <rapidjson/document.h>

#include "services/statistics/stats_api/statistics_id_manager.h"
#include "services/statistics/stats_services/stats_data_item_json.h"

namespace StatisticsLib {

class StatEventContext;

class StatsDataItemJsonBatch final : public StatsDataItemJson {
 public:
  explicit StatsDataItemJsonBatch(rapidjson::Document::AllocatorType& allocator,
                                  StatsClock clock = {});

  // Fills this item's value, which the caller made an empty object.
  void SendEvent(const StatEventContext& context, const std::string& platform);

 private:
  StatsClock clock_;
};

// "%d-%02d-%02d %02d:%02d:%02d.000 %+03d:%02d" of the local time and the
// zone offset, which is difftime of the time and mktime of its UTC broken
// down time (the daylight flag 0, so in summer the standard offset); empty
// when the time has no local form.
std::string BatchTimestamp(time_t now);

// The compact text of one event object.
std::string BatchEventText(const StatEventContext& context, const std::string& platform,
                           StatsClock clock = {});

}  // namespace StatisticsLib
