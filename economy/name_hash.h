#pragma once
// The economy's hash of a name: h = h * 37 + each character in ASCII lower
// case, in 32-bit wrap-around arithmetic. Each byte counts as a signed 8-bit
// value, so bytes from 0x80 add -128 to -1. Every economy look-up by name
// (classes, name tables, variables) uses it.

#include <cstdint>
#include <string>
#include <string_view>

constexpr char EconomyLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text in ASCII lower case, as the economy keeps its names.
inline std::string EconomyLowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = EconomyLower(c);
  return lower;
}

constexpr uint32_t EconomyNameHash(std::string_view name) {
  uint32_t hash = 0;
  for (const char c : name)
    hash = hash * 37 +
           static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(EconomyLower(c))));
  return hash;
}
