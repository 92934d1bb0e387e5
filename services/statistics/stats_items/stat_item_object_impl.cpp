/*
 * Keeps an object's children and exports them with one call, which hands the whole map to the data
 * item. An event is such an object with a name, so its items take the same path. Refused items are
 * reported and leave the map as it was.
 */
#include "services/statistics/stats_items/stat_item_object_impl.h"

#include <utility>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {
constexpr const char* kObjectImplSource = "Source\\StatsItems\\StatsValues\\StatItemObjectImpl";
}  // namespace

StatItemObjectImpl::StatItemObjectImpl() { StatsLog(StatsLogInfo, "Creating StatItemObjectImpl"); }

StatItemObjectImpl::~StatItemObjectImpl() { StatsLog(StatsLogInfo, "Destroying StatItemObjectImpl"); }

bool StatItemObjectImpl::AddItem(const std::string& key, std::shared_ptr<IStatItem> item) {
  if (!item) {
    StatsReportFailure(kObjectImplSource, 31, "StatisticsLib::StatItemObjectImpl::AddItem", "value");
    return false;
  }
  if (key.empty()) {
    StatsReportFailure(kObjectImplSource, 32, "StatisticsLib::StatItemObjectImpl::AddItem",
                       "key.length() > 0");
    return false;
  }
  StatsLog(StatsLogInfo, "StatItemObjectImpl: adding new pair with name: %s", key.c_str());
  // The map shares ownership of the item; a repeated key drops the map's hold on the earlier one.
  items_[key] = std::move(item);
  return true;
}

void StatItemObjectImpl::Export(IStatsDataItem& data) const {
  StatsLog(StatsLogInfo, "StatItemObjectImpl: exporting content");
  data.AddObject(items_);
}

StatItemEventImpl::StatItemEventImpl(std::string name) : name_(std::move(name)) {
  StatsLog(StatsLogInfo, "Creating StatItemEventImpl: %s", name_.c_str());
}

// The base's destructor runs after this one, so its line follows the one with the name.
StatItemEventImpl::~StatItemEventImpl() {
  StatsLog(StatsLogInfo, "Destroying StatItemEventImpl: %s", name_.c_str());
}

}  // namespace StatisticsLib
