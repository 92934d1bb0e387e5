#pragma once
// A get-in point of a crew position: the memory-level vertex of the point
// and of the point that gives its direction, -1 when absent.

#include <cstdint>

struct GetInPoint {
  int32_t point = -1;
  int32_t dirPoint = -1;
  bool operator==(const GetInPoint& other) const = default;
};
