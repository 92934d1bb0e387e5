#pragma once
// The JSON data item both hosted services build their documents with: one
// value, set by the single Add call it receives, whose strings and children
// live in the document's allocator. The two services differ only in their
// log lines and in the event document each builds.

#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "services/statistics/interface/stats_data_item.h"

namespace StatisticsLib {

// The log lines of one service's data items.
struct StatsJsonItemTexts {
  const char* className;
  const char* sourceFile;
  const char* addText;
  const char* addInt;
  const char* addFloat;
  const char* addBool;
  const char* addObject;
  const char* addArray;
};

class StatsDataItemJson : public IStatsDataItem {
 public:
  StatsDataItemJson(const StatsJsonItemTexts& texts, rapidjson::Document::AllocatorType& allocator);
  ~StatsDataItemJson() override;
  StatsDataItemJson(const StatsDataItemJson&) = delete;
  StatsDataItemJson& operator=(const StatsDataItemJson&) = delete;

  void AddText(const std::string& text) override;
  void AddInt(int32_t value) override;
  void AddFloat(float value) override;
  void AddBool(bool value) override;
  void AddObject(const StatItemMap& items) override;
  void AddArray(const StatItemList& items) override;

  rapidjson::Value& Value() { return value_; }
  rapidjson::Document::AllocatorType& Allocator() { return allocator_; }

 protected:
  const StatsJsonItemTexts& Texts() const { return texts_; }

 private:
  const StatsJsonItemTexts& texts_;
  rapidjson::Document::AllocatorType& allocator_;
  rapidjson::Value value_;
};

}  // namespace StatisticsLib
