#pragma once
// The economy's report texts: printf-formatted pieces appended to a text
// (each at most 1,023 characters), and the same ended by "\r\n" as a line
// of a report file.

#include <string>

#include "core/diagnostics.h"

void AppendFormat(std::string& out, const char* format, ...) VORN_PRINTF(2, 3);
void AppendFormatLine(std::string& out, const char* format, ...) VORN_PRINTF(2, 3);
