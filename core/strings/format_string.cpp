#include "core/strings/format_string.h"

#include <cstdarg>
#include <cstdio>

RString& FormatString(RString& out, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) buffer[0] = 0;
  // The arguments may include out's own text, so it is replaced only now.
  out = buffer;
  return out;
}
