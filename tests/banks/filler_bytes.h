#pragma once
// Bytes that look random and are the same in every run, for files whose
// digest the hash tests compare.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn::test {

inline std::string FillerBytes(size_t size) {
  std::string bytes(size, 0);
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

}  // namespace vorn::test
