#include "economy/log_with_flags.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/console.h"

namespace {

constexpr int kConsoleFlag = 1;

}  // namespace

int LogWithFlags(int flags, const char* format, ...) {
  if (flags == 0) return 0;
  char line[kMaxEconomyLogLine + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  {
    // Only this thread's lines pass: the switch itself is left alone, so
    // another thread's silenced lines stay silenced.
    ReportLinesWhileSilenced written;
    LstF("%s", line);
  }
  if ((flags & kConsoleFlag) != 0) ConsolePrintF("%s", line);
  return static_cast<int>(std::strlen(line));
}
