#include "services/statistics/stats_services/local/stats_data_item_local.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "services/statistics/stats_api/stat_event_context.h"
#include "services/statistics/stats_api/stats_log.h"
#include "services/statistics/stats_items/stat_item.h"
#include "services/statistics/stats_items/stat_item_object_impl.h"
#include "services/statistics/stats_services/local/indent_helper.h"

namespace StatisticsLib {

namespace {
constexpr const char* kDataItemLocalSource = "Source\\StatsServices\\Local\\StatsDataItemLocal";
}  // namespace

StatsDataItemLocal::StatsDataItemLocal(std::string* file, StatsClock clock)
    : file_(file), clock_(std::move(clock)) {
  StatsLog(StatsLogInfo, "Creating StatsDataItemLocal");
}

StatsDataItemLocal::~StatsDataItemLocal() { StatsLog(StatsLogInfo, "Destroying StatsDataItemLocal"); }

bool StatsDataItemLocal::HasFile(const char* function) const {
  if (file_ != nullptr) return true;
  StatsReportFailure(kDataItemLocalSource, __LINE__, function, "_file");
  return false;
}

void StatsDataItemLocal::SendEvent(const StatEventContext& context) {
  StatsLog(StatsLogInfo, "StatsDataItemLocal: Processing event");
  if (!HasFile("StatisticsLib::StatsDataItemLocal::SendEvent")) return;
  if (context.Event() == nullptr) {
    StatsReportFailure(kDataItemLocalSource, __LINE__, "StatisticsLib::StatsDataItemLocal::SendEvent",
                       "eventItem._event");
    return;
  }
  std::string& out = *file_;
  out += "EventName: " + context.EventName() + "\n";
  out += "UserId: " + context.GetUserId() + "\n";
  out += "SessionId: " + context.GetSessionId() + "\n";
  const time_t now = clock_ ? clock_() : std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) {
    char line[256];
    std::snprintf(line, sizeof line, "Time: %d-%02d-%02d %02d:%02d:%02d.000", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    out += line;
  }
  context.Event()->Export(*this);
  out += "\n";
  out.append(kStatsLocalSeparatorLength, '-');
  out += "\n";
}

void StatsDataItemLocal::AddText(const std::string& text) {
  if (HasFile("StatisticsLib::StatsDataItemLocal::AddText")) *file_ += text;
}

void StatsDataItemLocal::AddInt(int32_t value) {
  if (HasFile("StatisticsLib::StatsDataItemLocal::AddInt")) *file_ += std::to_string(value);
}

void StatsDataItemLocal::AddFloat(float value) {
  if (!HasFile("StatisticsLib::StatsDataItemLocal::AddFloat")) return;
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  *file_ += text;
}

void StatsDataItemLocal::AddBool(bool value) {
  if (HasFile("StatisticsLib::StatsDataItemLocal::AddBool")) *file_ += value ? "true" : "false";
}

void StatsDataItemLocal::AddArray(const StatItemList& items) {
  if (!HasFile("StatisticsLib::StatsDataItemLocal::AddArray")) return;
  *file_ += "[ ";
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) {
      StatsReportFailure(kDataItemLocalSource, __LINE__, "StatisticsLib::StatsDataItemLocal::AddArray",
                         "item");
      continue;
    }
    items[i]->Export(*this);
    if (i + 1 < items.size()) *file_ += ", ";
  }
  *file_ += " ]";
}

void StatsDataItemLocal::AddObject(const StatItemMap& items) {
  if (!HasFile("StatisticsLib::StatsDataItemLocal::AddObject")) return;
  ++indentLevel_;
  *file_ += "\n";
  size_t index = 0;
  for (const auto& [name, item] : items) {
    ++index;
    if (!item) {
      StatsReportFailure(kDataItemLocalSource, __LINE__,
                         "StatisticsLib::StatsDataItemLocal::AddObject", "it->second");
      continue;
    }
    IndentHelper::WriteIndent(indentLevel_, file_);
    *file_ += name;
    *file_ += " : ";
    item->Export(*this);
    if (index < items.size()) *file_ += "\n";
  }
  indentLevel_ = indentLevel_ > 0 ? indentLevel_ - 1 : 0;
}

}  // namespace StatisticsLib
