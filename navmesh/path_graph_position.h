#pragma once
// A point on the path graph with the 64-bit reference of the polygon under
// it (0 for none).

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

struct PathGraphPosition {
  Vector3 point;
  uint64_t polygon = 0;
};

}  // namespace zrn
