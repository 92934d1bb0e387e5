#pragma once
// Sound errors go to the report log as "Sound: Error: %s" lines.

#include "core/diagnostics.h"

// "Sound: Error: <text>" through the report log.
void SoundErrorReport(const char* text);
// The same with the text formatted first (cut to 511 characters).
void SoundErrorReportF(const char* format, ...) VORN_PRINTF(1, 2);
