#pragma once
// What an event's items export themselves into: each item makes exactly
// one of these calls on the data item it is given. The service supplies the
// data item, which decides how the value is written out.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace StatisticsLib {

class IStatItem;

// Ordered by name in ascending byte order.
using StatItemMap = std::map<std::string, std::shared_ptr<IStatItem>>;
using StatItemList = std::vector<std::shared_ptr<IStatItem>>;

class IStatsDataItem {
 public:
  virtual ~IStatsDataItem() = default;
  virtual void AddText(const std::string& text) = 0;
  virtual void AddInt(int32_t value) = 0;
  virtual void AddFloat(float value) = 0;
  virtual void AddBool(bool value) = 0;
  virtual void AddObject(const StatItemMap& items) = 0;
  virtual void AddArray(const StatItemList& items) = 0;
};

}  // namespace StatisticsLib
