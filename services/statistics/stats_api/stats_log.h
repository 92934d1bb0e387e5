#pragma once
// The statistics library's logging funnel: one sink and level mask for the
// whole library, copied from the settings when a StatisticsAPI is made.
// Lines are formatted into 512 bytes and cut there. The settings' secrets
// (the hash key, the write key's header) never reach the sink: any
// occurrence in a line is replaced before the sink sees it.

#include <cstdint>

#include "services/statistics/interface/statistics_settings.h"

namespace StatisticsLib {

enum StatsLogLevel : uint32_t {
  StatsLogError = 1,
  StatsLogWarning = 2,
  StatsLogInfo = 4,
  StatsLogAssert = 8,
  StatsLogData = 16,
};

inline constexpr size_t kStatsLogLineBytes = 512;

// The levels the installed sink takes (0 without a sink), for a caller on
// a hot path to skip building a line nobody reads.
struct StatsLogGate {
  uint32_t mask = 0;
};
inline StatsLogGate& TheStatsLogGate() {
  static StatsLogGate gate;
  return gate;
}
inline bool StatsLogWanted(uint32_t level) { return (TheStatsLogGate().mask & level) != 0; }

// Takes the sink, the mask and the secrets to keep out of the lines.
void SetStatsLogging(const StatisticsSettings& settings);
// No sink: nothing is logged.
void ClearStatsLogging();

void StatsLog(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A failed internal check at level 8: "%s:%d - %s" of the source file, line
// and function, then the message. Control flow goes on.
void StatsReportFailure(const char* sourceFile, int line, const char* function,
                        const char* format, ...) __attribute__((format(printf, 4, 5)));
// The text unformatted and uncut (a request or answer body).
void StatsLogRaw(uint32_t level, const char* text);

}  // namespace StatisticsLib
