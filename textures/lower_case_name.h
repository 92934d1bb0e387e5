#pragma once
// The banks of textures and materials key their objects by the lower-cased
// name (A to Z only, as file names of the data are compared).

#include <string>

inline std::string LowerCaseName(const char* name) {
  std::string lowered(name != nullptr ? name : "");
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}
