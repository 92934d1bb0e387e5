/*
 * Writes error lines through LstF; the formatting form fills a stack buffer and passes it to the
 * plain one.
 */
#include "sound/definitions/sound_error_report.h"

#include <cstdarg>
#include <cstdio>

void SoundErrorReport(const char* text) {
  // Null prints as empty text, because "%s" must not receive a null pointer.
  LstF("Sound: Error: %s", text != nullptr ? text : "");
}

void SoundErrorReportF(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  SoundErrorReport(text);
}
