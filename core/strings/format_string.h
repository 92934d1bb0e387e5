#pragma once
// printf-style formatting into a reference-counted string.

#include "core/diagnostics.h"
#include "core/strings/rstring.h"

// Formats at most 1,023 characters and makes out a new string holding them,
// releasing what it held; returns out.
RString& FormatString(RString& out, const char* format, ...) VORN_PRINTF(2, 3);
