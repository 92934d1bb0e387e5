#include "services/statistics/stats_services/local/indent_helper.h"

#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

void IndentHelper::WriteIndent(uint32_t level, std::string* file) {
  if (file == nullptr) {
    StatsReportFailure("Source\\StatsServices\\Local\\IndentHelper", __LINE__,
                       "StatisticsLib::IndentHelper::WriteIndent", "file");
    return;
  }
  file->append(level, '\t');
}

}  // namespace StatisticsLib
