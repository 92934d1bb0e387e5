#pragma once
// The tabs that indent an item of the local statistics log.

#include <cstdint>
#include <string>

namespace StatisticsLib {

class IndentHelper {
 public:
  // `level` tab characters; without a file a failure report and nothing.
  static void WriteIndent(uint32_t level, std::string* file);
};

}  // namespace StatisticsLib
