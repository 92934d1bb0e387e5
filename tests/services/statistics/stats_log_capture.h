#pragma once
// Catches the statistics library's log lines for a test, and hands the
// funnel back empty when it goes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "services/statistics/interface/statistics_settings.h"
#include "services/statistics/stats_api/stats_log.h"

namespace vorn::test {

class StatsLogCapture {
 public:
  explicit StatsLogCapture(uint32_t mask = 0xFFFFFFFFu) { Install(StatisticsLib::StatisticsSettings{}, mask); }
  ~StatsLogCapture() { StatisticsLib::ClearStatsLogging(); }
  StatsLogCapture(const StatsLogCapture&) = delete;
  StatsLogCapture& operator=(const StatsLogCapture&) = delete;

  // Settings whose sink is this capture's.
  StatisticsLib::StatisticsSettings Settings(StatisticsLib::StatisticsSettings settings = {},
                                             uint32_t mask = 0xFFFFFFFFu) {
    settings.logSink = [this](uint32_t level, const char* text) { lines.emplace_back(level, text); };
    settings.logMask = mask;
    return settings;
  }
  void Install(StatisticsLib::StatisticsSettings settings, uint32_t mask = 0xFFFFFFFFu) {
    StatisticsLib::SetStatsLogging(Settings(std::move(settings), mask));
  }
  std::vector<std::string> At(uint32_t level) const {
    std::vector<std::string> texts;
    for (const auto& [lineLevel, text] : lines) {
      if (lineLevel == level) texts.push_back(text);
    }
    return texts;
  }
  bool Has(const std::string& part) const {
    for (const auto& line : lines) {
      if (line.second.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::pair<uint32_t, std::string>> lines;
};

}  // namespace vorn::test
