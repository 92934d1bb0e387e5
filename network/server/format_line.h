#pragma once
// One printf-formatted line of the server's console and debug output, cut
// at 511 characters.

#include <string>

#include "core/diagnostics.h"

std::string FormatLine(const char* format, ...) VORN_PRINTF(1, 2);
