#include "services/statistics/stats_services/local/stats_service_local.h"

#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_services/local/stats_data_item_local.h"

namespace StatisticsLib {

namespace {
constexpr const char* kServiceLocalSource = "Source\\StatsServices\\Local\\StatsServiceLocal";
}  // namespace

StatsServiceLocal::StatsServiceLocal(const StatisticsSettings& settings, StatsClock clock)
    : clock_(std::move(clock)) {
  StatsLog(StatsLogInfo, "Creating StatsServiceLocal");
  InitFile(settings.localFilePath);
}

StatsServiceLocal::~StatsServiceLocal() { CloseFile(); }

void StatsServiceLocal::InitFile(const std::string& path) {
  StatsLog(StatsLogInfo, "StatsServiceLocal: Initializng the file");
  if (file_.IsOpen()) return;
  // Each start begins an empty log: the old one is removed, and the new
  // one is written in place so that every event is on disk as it comes.
  if (!path.empty()) {
    platform::DeleteFileForcedOnDisk(path);
    file_ = platform::WritableFile::Open(path, platform::WritableFile::Mode::Append);
  }
  if (file_.IsOpen()) {
    StatsLog(StatsLogInfo, "StatsServiceLocal: Created statistics log file %s", path.c_str());
  } else {
    StatsLog(StatsLogError, "StatsServiceLocal: Failed to create statistics log file %s",
             path.c_str());
  }
}

bool StatsServiceLocal::SendEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatsServiceLocal: Processing event");
  if (!file_.IsOpen()) {
    StatsReportFailure(kServiceLocalSource, __LINE__, "StatisticsLib::StatsServiceLocal::SendEvent",
                       "_file");
    return false;
  }
  std::string block;
  {
    StatsDataItemLocal item(&block, clock_);
    item.SendEvent(context);
  }
  // Write errors are not detected: the event counts as handled.
  file_.Write(block.data(), block.size());
  return true;
}

void StatsServiceLocal::CloseFile() {
  StatsLog(StatsLogInfo, "Destroing StatsServiceLocal");
  StatsLog(StatsLogInfo, "StatsServiceLocal: Closing the file");
  if (!file_.IsOpen()) {
    StatsReportFailure(kServiceLocalSource, __LINE__, "StatisticsLib::StatsServiceLocal::CloseFile",
                       "_file");
    return;
  }
  file_.Close();
}

}  // namespace StatisticsLib
