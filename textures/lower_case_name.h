#pragma once
// The banks of textures and materials key their objects by the lower-cased
// name (A to Z only, as file names of the data are compared). Names come
// from data files and records, so only names that stay inside the mounted
// banks and the data root are opened.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/ascii_case.h"

// Copies `length` bytes of the name to `out` (which may be the name)
// lower-cased, eight at a time: the bank lower-cases every name it is asked for.
inline void CopyLowerCase(const char* name, size_t length, char* out) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, name + i, 8);
    word = platform::LowerAscii8(word);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < length; ++i) {
    const char c = name[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
}

inline std::string LowerCaseName(const char* name) {
  std::string lowered(name != nullptr ? name : "");
  CopyLowerCase(lowered.data(), lowered.size(), lowered.data());
  return lowered;
}

// No absolute path, drive letter or ".." element. Asked before every file
// a texture opens: the name is searched with the library's scans, and
// only its dots are looked at one by one.
inline bool IsContainedDataName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return false;
  const size_t length = std::strlen(name);
  if (std::memchr(name, ':', length) != nullptr) return false;
  const auto separatorOrEnd = [](char c) { return c == '/' || c == '\\' || c == '\0'; };
  const char* const end = name + length;
  for (const char* dot = static_cast<const char*>(std::memchr(name, '.', length)); dot != nullptr;
       dot = static_cast<const char*>(std::memchr(dot + 1, '.', end - dot - 1))) {
    if (dot[1] == '.' && (dot == name || separatorOrEnd(dot[-1])) && separatorOrEnd(dot[2]))
      return false;
  }
  return true;
}
