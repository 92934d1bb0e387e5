#pragma once
// A model face in world space as triangles of a geometry bucket: a face of
// n corners gives the fan (0, j+2, j+1) for j = 0 ... n-3, the reverse of
// the model's winding, which the tile generator turns back when it
// rasterizes.

#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

namespace zrn {

// Appends the face's triangles, each corner carried to world space by the
// transform. Fewer than three corners add nothing.
template <typename CornerAt>
void AppendFaceTriangles(const Matrix4& toWorld, int32_t cornerCount, const CornerAt& cornerAt,
                         std::vector<Vector3>& out) {
  if (cornerCount < 3) return;
  const Vector3 first = toWorld.TransformPoint(cornerAt(0));
  Vector3 previous = toWorld.TransformPoint(cornerAt(1));
  for (int32_t j = 0; j + 2 < cornerCount; ++j) {
    const Vector3 next = toWorld.TransformPoint(cornerAt(j + 2));
    out.insert(out.end(), {first, next, previous});
    previous = next;
  }
}

}  // namespace zrn
