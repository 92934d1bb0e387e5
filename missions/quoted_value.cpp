/*
 * Looks a key up near the start of a text and returns the quoted value that follows it.
 * ReadQuotedValue fills a window from the stream, ReadQuotedValueIn folds the key and parses what
 * stands after the match, and FindKey does the search in between.
 */
#include "missions/quoted_value.h"

#include <cstring>

#include "banks/streams/input_stream.h"

namespace {

constexpr unsigned char FoldCase(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
}

bool IsLetter(unsigned char c) {
  return FoldCase(c) >= 'a' && FoldCase(c) <= 'z';
}

bool RestMatches(const unsigned char* at, const unsigned char* key, size_t length) {
  // Starts at 1 because the caller has compared the first byte; the key must be folded already.
  for (size_t i = 1; i < length; ++i) {
    if (FoldCase(at[i]) != key[i]) return false;
  }
  return true;
}

// The first position at which the folded key of `length` bytes lies wholly
// inside the window; `size` when none does.
size_t FindKey(const unsigned char* window, size_t size, const unsigned char* key, size_t length) {
  if (length > size) return size;
  const size_t last = size - length;
  const unsigned char first = key[0];
  // A letter matches either case; the bit 0x20 folds both onto the lower.
  const unsigned char mask = IsLetter(first) ? 0x20 : 0x00;
  constexpr size_t kBlock = 32;
  size_t i = 0;
  while (i <= last) {
    // A block is taken only when a whole key fits at all 32 of its start positions. With size 100
    // and length 10 the last start is 90, so blocks begin at 0 and 32, and 64 to 90 are tested one
    // by one.
    if (i + kBlock <= last + 1) {
      // Whole blocks are tested without a branch per byte, so that the
      // compiler can compare them side by side.
      unsigned char any = 0;
      for (size_t j = 0; j < kBlock; ++j) {
        any |= static_cast<unsigned char>((window[i + j] | mask) == first);
      }
      if (any == 0) {
        i += kBlock;
        continue;
      }
      for (size_t j = 0; j < kBlock; ++j) {
        if ((window[i + j] | mask) == first && RestMatches(window + i + j, key, length)) {
          return i + j;
        }
      }
      i += kBlock;
      continue;
    }
    if ((window[i] | mask) == first && RestMatches(window + i, key, length)) return i;
    ++i;
  }
  return size;
}

}  // namespace

std::string ReadQuotedValueIn(const char* data, size_t size, const char* key, int keyLength) {
  if (key == nullptr || keyLength <= 0) return std::string();
  const auto length = static_cast<size_t>(keyLength);
  if (std::strlen(key) < length || length > kQuotedValueWindow) return std::string();
  unsigned char folded[kQuotedValueWindow];
  for (size_t i = 0; i < length; ++i) folded[i] = FoldCase(static_cast<unsigned char>(key[i]));
  const size_t n = size < kQuotedValueWindow ? size : kQuotedValueWindow;
  const auto* const window = reinterpret_cast<const unsigned char*>(data);
  // The search knows no word borders: a key also matches inside a longer word, and that first
  // match decides the result.
  const size_t found = FindKey(window, n, folded, length);
  if (found >= n) return std::string();
  size_t p = found + length;
  while (p < n && window[p] == ' ') ++p;
  if (p >= n || window[p] != '=') return std::string();
  ++p;
  while (p < n && window[p] == ' ') ++p;
  if (p >= n || window[p] != '"') return std::string();
  ++p;
  // For name = "Alpha" at the window's beginning, the key ends at 4, "=" is at 5 and the quote at
  // 7, so the value runs from 8 up to 13. It keeps its letter case.
  const size_t start = p;
  while (p < n && window[p] != '"' && p - start < kMaxQuotedValueLength) ++p;
  return std::string(data + start, p - start);
}

std::string ReadQuotedValue(QIStream& in, const char* key, int keyLength) {
  char window[kQuotedValueWindow];
  const uint64_t n = in.Read(window, sizeof window);
  // A short stream fills only n bytes; passing n keeps the scan off the rest of the buffer, which
  // is not initialized.
  return ReadQuotedValueIn(window, static_cast<size_t>(n), key, keyLength);
}
