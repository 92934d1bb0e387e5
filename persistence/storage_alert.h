#pragma once
// A line about the character store an admin must see even when the report
// log lies on the disk that fails: written to the report log (also while the
// logs are silenced) and to the standard error. Callable from any thread.

#include "core/diagnostics.h"

// Longest line: the rest is cut.
inline constexpr int kMaxStorageAlertLine = 1023;

void AlertStorageLine(const char* format, ...) VORN_PRINTF(1, 2);
