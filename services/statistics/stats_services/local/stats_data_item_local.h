#pragma once
// One event of the local statistics log as readable text: the name, the
// ids and the local time, then one line per item, indented by its depth,
// and a closing line of hyphen-minus characters. Nothing is quoted.

#include <cstdint>
#include <string>

#include "services/statistics/interface/stats_data_item.h"
#include "services/statistics/stats_api/statistics_id_manager.h"

namespace StatisticsLib {

class StatEventContext;

inline constexpr size_t kStatsLocalSeparatorLength = 178;

class StatsDataItemLocal final : public IStatsDataItem {
 public:
  // Writes to `file` (not owned); null reports every write as a failure.
  StatsDataItemLocal(std::string* file, StatsClock clock = {});
  ~StatsDataItemLocal() override;
  StatsDataItemLocal(const StatsDataItemLocal&) = delete;
  StatsDataItemLocal& operator=(const StatsDataItemLocal&) = delete;

  void SendEvent(const StatEventContext& context);

  void AddText(const std::string& text) override;
  void AddInt(int32_t value) override;
  void AddFloat(float value) override;
  void AddBool(bool value) override;
  void AddObject(const StatItemMap& items) override;
  void AddArray(const StatItemList& items) override;

 private:
  bool HasFile(const char* function) const;

  std::string* file_;
  StatsClock clock_;
  uint32_t indentLevel_ = 0;
};

}  // namespace StatisticsLib
