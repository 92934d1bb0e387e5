/*
 * Formats into a fixed stack buffer, where vsnprintf cuts longer text and still terminates it.
 */
#include "network/server/format_line.h"

#include <cstdarg>
#include <cstdio>

std::string FormatLine(const char* format, ...) {
  char buffer[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}
