#pragma once
// An axis-aligned box: the minimum corner, then the maximum corner.

namespace zrn {

struct Bounds {
  float mins[3] = {0, 0, 0};
  float maxs[3] = {0, 0, 0};
};

}  // namespace zrn
