#pragma once
// The quick scan of a mission text for one `key = "value"` line, used to
// name a mission without loading it: only the first 4096 bytes from the
// stream's position are looked at, and only the first place the key
// appears in them, in any letter case.

#include <cstddef>
#include <string>

class QIStream;

inline constexpr size_t kQuotedValueWindow = 4096;
inline constexpr size_t kMaxQuotedValueLength = 1023;

// The value after the first match of the key's first keyLength characters:
// blanks, "=", blanks, a double quote, then up to the next double quote,
// the end of the window or 1023 characters. Empty when the key is not in
// the window, when the match is not followed that way (tabs and line ends
// are not blanks), or when keyLength is not between 1 and the key's length.
std::string ReadQuotedValue(QIStream& in, const char* key, int keyLength);

// The same over bytes already in memory (the window is their first 4096).
std::string ReadQuotedValueIn(const char* data, size_t size, const char* key, int keyLength);
