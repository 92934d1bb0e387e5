#pragma once
// The banks of textures and materials key their objects by the lower-cased
// name (A to Z only, as file names of the data are compared). Names come
// from data files and records, so only names that stay inside the mounted
// banks and the data root are opened.

#include <cstring>
#include <string>

inline std::string LowerCaseName(const char* name) {
  std::string lowered(name != nullptr ? name : "");
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// No absolute path, drive letter or ".." element.
inline bool IsContainedDataName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return false;
  if (std::strchr(name, ':') != nullptr) return false;
  const char* element = name;
  for (const char* c = name;; ++c) {
    if (*c == '/' || *c == '\\' || *c == '\0') {
      if (c - element == 2 && element[0] == '.' && element[1] == '.') return false;
      if (*c == '\0') return true;
      element = c + 1;
    }
  }
}
