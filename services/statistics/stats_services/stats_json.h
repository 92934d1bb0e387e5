#pragma once
// The statistics library's JSON on rapidjson: compact text with floats in
// the C "%g" form and integers never with a fraction, and a reader that
// refuses documents nested deeper than a limit before building them.

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace StatisticsLib {

inline constexpr size_t kStatsJsonMaxDepth = 64;

// Compact: no spaces, no line breaks, members in insertion order.
std::string WriteStatsJson(const rapidjson::Value& value);
// Four spaces of indentation.
std::string WriteStatsJsonPretty(const rapidjson::Value& value);
// False (the document left empty) for text that is not one JSON document
// or that nests objects and arrays deeper than `maxDepth`.
bool ParseStatsJson(std::string_view text, rapidjson::Document& document,
                    size_t maxDepth = kStatsJsonMaxDepth);

}  // namespace StatisticsLib
