/*
 * Builds a JSON tree by recursion: a container's Add call makes one child data item per entry,
 * hands it to that entry's Export and then takes over the child's finished value. All items of a
 * tree share the texts and the allocator by reference, so both must outlive every item, and the
 * allocator must also outlive the values.
 */
#include "services/statistics/stats_services/stats_data_item_json.h"

#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item.h"

namespace StatisticsLib {

StatsDataItemJson::StatsDataItemJson(const StatsJsonItemTexts& texts,
                                     rapidjson::Document::AllocatorType& allocator)
    : texts_(texts), allocator_(allocator) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "Creating %s", texts_.className);
}

StatsDataItemJson::~StatsDataItemJson() {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "Destroying %s", texts_.className);
}

void StatsDataItemJson::AddText(const std::string& text) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addText);
  // Cut at the first zero byte, as a C text would be.
  value_.SetString(text.c_str(), allocator_);
}

void StatsDataItemJson::AddInt(int32_t value) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addInt);
  value_.SetInt(value);
}

void StatsDataItemJson::AddFloat(float value) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addFloat);
  // The widening is exact, so 0.1f is held as about 0.10000000149; it becomes 0.1 only when
  // StatsNumberWriter writes it.
  value_.SetDouble(static_cast<double>(value));
}

void StatsDataItemJson::AddBool(bool value) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addBool);
  value_.SetBool(value);
}

void StatsDataItemJson::AddObject(const StatItemMap& items) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addObject);
  value_.SetObject();
  for (const auto& [name, item] : items) {
    StatsDataItemJson child(texts_, allocator_);
    // A null item leaves the child's value as JSON null, so the name is still written; AddArray
    // drops such an entry instead.
    if (item) item->Export(child);
    // Copied by its full length, so a zero byte does not cut a name as it cuts a text.
    rapidjson::Value key(name.data(), static_cast<rapidjson::SizeType>(name.size()), allocator_);
    // AddMember takes over the child's value and leaves null behind, so the child can be destroyed
    // at the end of the pass.
    value_.AddMember(key, child.value_, allocator_);
  }
}

void StatsDataItemJson::AddArray(const StatItemList& items) {
  if (StatsLogWanted(StatsLogInfo)) StatsLog(StatsLogInfo, "%s", texts_.addArray);
  value_.SetArray();
  for (const std::shared_ptr<IStatItem>& item : items) {
    if (!item) {
      StatsReportFailure(texts_.sourceFile, __LINE__, "StatisticsLib::StatsDataItemJson::AddArray",
                         "item");
      continue;
    }
    StatsDataItemJson child(texts_, allocator_);
    item->Export(child);
    value_.PushBack(child.value_, allocator_);
  }
}

}  // namespace StatisticsLib
