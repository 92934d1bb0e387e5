/*
 * Formats the line once on the stack, logs it under a guard scoped to that call, and then prints
 * it to the standard error.
 */
#include "persistence/storage_alert.h"

#include <cstdarg>
#include <cstdio>

void AlertStorageLine(const char* format, ...) {
  char line[kMaxStorageAlertLine + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  {
    const ReportLinesWhileSilenced written;
    LstF("%s", line);
  }
  std::fprintf(stderr, "%s\n", line);
}
