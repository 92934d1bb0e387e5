/*
 * Stores each plain value at construction, with the letter case settled there, so exports write
 * the finished value.
 */
#include "services/statistics/stats_items/stat_item.h"

#include <cctype>
#include <utility>

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

StatItemInt::StatItemInt(int32_t value) : value_(value) {
  StatsLog(StatsLogInfo, "StatItemInt: %d", value);
}

StatItemText::StatItemText(std::string text, bool lowerCase) : text_(std::move(text)) {
  if (lowerCase) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 could
    // give.
    for (char& c : text_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  StatsLog(StatsLogInfo, "StatItemText: %s", text_.c_str());
}

}  // namespace StatisticsLib
