#pragma once

#include <cstddef>
#include <cstring>

namespace zrn {

// Stored tiles are byte buffers with fields at any alignment: fields are
// copied in and out rather than read through cast pointers.
template <class T>
T ReadNavMeshField(const unsigned char* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof(T));
  return value;
}

template <class T>
void WriteNavMeshField(unsigned char* data, size_t offset, const T& value) {
  std::memcpy(data + offset, &value, sizeof(T));
}

}  // namespace zrn
