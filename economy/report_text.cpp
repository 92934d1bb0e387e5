/*
 * Both public functions hand their arguments to one helper, which formats into a stack buffer and
 * appends the result, keeping the text already there.
 */
#include "economy/report_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace report_text {
namespace {

void AppendFormatV(std::string& out, const char* format, va_list args) {
  char line[1024];
  const int written = std::vsnprintf(line, sizeof line, format, args);
  // vsnprintf answers the untruncated length, so 2000 is cut to 1023 here; an error is negative
  // and appends nothing.
  if (written > 0) out.append(line, std::min<size_t>(static_cast<size_t>(written), sizeof line - 1));
}

}  // namespace
}  // namespace report_text

void AppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_text::AppendFormatV(out, format, args);
  va_end(args);
}

void AppendFormatLine(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_text::AppendFormatV(out, format, args);
  va_end(args);
  out += "\r\n";
}
