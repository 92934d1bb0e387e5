#pragma once
// Conversions between UTF-8 texts and UTF-16 code units, as the string
// commands see strings. Invalid input never fails: a malformed UTF-8
// sequence and an unpaired surrogate both become U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::vector<uint16_t> Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(const std::vector<uint16_t>& units);

enum class LetterCase { kUpper, kLower };
// Maps each code unit with the simple one-to-one Unicode case mapping.
void MapCase(std::vector<uint16_t>& units, LetterCase target);
