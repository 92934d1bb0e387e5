#pragma once
// The log line of the economy and of the storage of characters: the report
// log always, even while the logs are silenced, and the server console too
// when bit 0 of the flags is set. Callers pass 1 for normal lines, 3 for
// errors and 4 for lines meant for the log file only; 0 writes nothing.

#include "core/diagnostics.h"

// Longest line: the rest is cut.
inline constexpr int kMaxEconomyLogLine = 2047;

// Answers the length of the line written (0 when nothing was).
int LogWithFlags(int flags, const char* format, ...) VORN_PRINTF(2, 3);
