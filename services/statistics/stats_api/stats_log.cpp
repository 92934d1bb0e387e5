/*
 * Filters, formats and masks log lines on their way to one sink shared by the process. Each
 * logging call first asks the gate and the sink, so a level that is off costs no formatting. The
 * text then goes through DeliverStatsLine, the single place that replaces the secrets and calls
 * the sink. Until SetStatsLogging installs a sink, the gate's mask is 0 and the calls return at
 * once.
 */
#include "services/statistics/stats_api/stats_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace StatisticsLib {

namespace {

constexpr const char* kStatsHiddenSecret = "<hidden>";

struct StatsLogging {
  StatsLogSink sink;
  uint32_t mask = 0;
  std::vector<std::string> secrets;
};

// The library's one funnel, as every library object logs without being
// handed it.
StatsLogging& TheStatsLogging() {
  static StatsLogging logging;
  return logging;
}

bool StatsLevelOn(uint32_t level) {
  return StatsLogWanted(level) && static_cast<bool>(TheStatsLogging().sink);
}

void DeliverStatsLine(uint32_t level, std::string text) {
  const StatsLogging& logging = TheStatsLogging();
  for (const std::string& secret : logging.secrets) {
    // The search resumes behind the replacement, so a secret that is itself part of "<hidden>"
    // cannot match for ever. With the secret "abc", "k=abc&x=abc" is hit at 2 and searched again
    // from 10.
    for (size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + std::char_traits<char>::length(kStatsHiddenSecret))) {
      text.replace(at, secret.size(), kStatsHiddenSecret);
    }
  }
  logging.sink(level, text.c_str());
}

std::string FormatStatsLine(const char* format, va_list arguments) {
  char line[kStatsLogLineBytes];
  const int written = std::vsnprintf(line, sizeof line, format, arguments);
  // A result of 512 or more only means that the line was cut to 511 characters; a negative one is
  // an error and gives an empty line.
  if (written < 0) return {};
  return line;
}

}  // namespace

void SetStatsLogging(const StatisticsSettings& settings) {
  StatsLogging& logging = TheStatsLogging();
  logging.sink = settings.logSink;
  logging.mask = settings.logMask;
  TheStatsLogGate().mask = settings.logSink ? settings.logMask : 0;
  logging.secrets.clear();
  for (const std::string* secret : {&settings.hashKey, &settings.directWriteKeyHeader}) {
    // An empty secret would match at each position and keep the replacement loop from ending.
    if (!secret->empty()) logging.secrets.push_back(*secret);
  }
}

void ClearStatsLogging() {
  TheStatsLogging() = StatsLogging{};
  TheStatsLogGate().mask = 0;
}

void StatsLog(uint32_t level, const char* format, ...) {
  if (!StatsLevelOn(level)) return;
  va_list arguments;
  va_start(arguments, format);
  std::string line = FormatStatsLine(format, arguments);
  va_end(arguments);
  DeliverStatsLine(level, std::move(line));
}

void StatsReportFailure(const char* sourceFile, int line, const char* function,
                        const char* format, ...) {
  if (!StatsLevelOn(StatsLogAssert)) return;
  char where[kStatsLogLineBytes];
  std::snprintf(where, sizeof where, "%s:%d - %s", sourceFile, line, function);
  va_list arguments;
  va_start(arguments, format);
  const std::string message = FormatStatsLine(format, arguments);
  va_end(arguments);
  // Place and message were cut separately, so the joined line can reach 1022 characters.
  DeliverStatsLine(StatsLogAssert, std::string(where) + message);
}

void StatsLogRaw(uint32_t level, const char* text) {
  if (!StatsLevelOn(level) || text == nullptr) return;
  DeliverStatsLine(level, text);
}

}  // namespace StatisticsLib
