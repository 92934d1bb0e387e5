#pragma once
// An item of a statistics event and the two plain kinds: an integer and a
// text. Each writes itself into a data item with one call.

#include <cstdint>
#include <string>

#include "services/statistics/interface/stats_data_item.h"

namespace StatisticsLib {

class IStatItem {
 public:
  virtual ~IStatItem() = default;
  virtual void Export(IStatsDataItem& data) const = 0;
};

class StatItemInt final : public IStatItem {
 public:
  explicit StatItemInt(int32_t value);
  void Export(IStatsDataItem& data) const override { data.AddInt(value_); }

 private:
  int32_t value_;
};

class StatItemText final : public IStatItem {
 public:
  // With `lowerCase` every character is lower-cased (C tolower) here.
  StatItemText(std::string text, bool lowerCase);
  void Export(IStatsDataItem& data) const override { data.AddText(text_); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace StatisticsLib
