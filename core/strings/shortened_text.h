#pragma once
// A text cut short for a log line or a name field, with "..." to show that
// it was cut.

#include <cstddef>
#include <string>
#include <string_view>

// The first `kept` characters of the text (all of it when shorter) and "...".
std::string CutWithEllipsis(std::string_view text, size_t kept);
