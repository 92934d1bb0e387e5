#pragma once
// Letter case of file names as the disk lookups fold it: ASCII only, so a
// name's folding never depends on the process's locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAsciiCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// The high bit of each of the eight bytes of `word` from `first` to `last`
// (both below 0x80); bytes at or above 0x80 (UTF-8 sequences) never. No
// carry crosses a byte: a 7-bit value plus at most 0x80 stays below 0x100.
constexpr uint64_t AsciiRangeBytes8(uint64_t word, char first, char last) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x80 * kOnes;
  const uint64_t low7 = word & ~kHigh;
  const uint64_t fromFirst = low7 + static_cast<uint64_t>(0x80 - first) * kOnes;
  const uint64_t pastLast = low7 + static_cast<uint64_t>(0x80 - last - 1) * kOnes;
  return fromFirst & ~pastLast & ~word & kHigh;
}

// Eight bytes at once, as LowerAscii each, and the reverse.
constexpr uint64_t LowerAscii8(uint64_t word) {
  return word | (AsciiRangeBytes8(word, 'A', 'Z') >> 2);
}
constexpr uint64_t UpperAscii8(uint64_t word) {
  return word ^ (AsciiRangeBytes8(word, 'a', 'z') >> 2);
}

}  // namespace platform
