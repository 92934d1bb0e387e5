#include "objects/clip_polygon.h"

#include <algorithm>
#include <vector>

int32_t ClipPolygonBySides(const Vector3* in, const float* sides, int32_t count, Vector3* out) {
  if (count < 3) return 0;
  int32_t written = 0;
  int32_t previous = count - 1;
  for (int32_t i = 0; i < count; ++i) {
    const Vector3& current = in[i];
    const float side = sides[i];
    const float previousSide = sides[previous];
    const bool currentInside = side >= 0.0f;
    const bool previousInside = previousSide >= 0.0f;
    // A vertex on the plane is its own crossing: no second copy of it.
    if (currentInside != previousInside && side != 0.0f && previousSide != 0.0f) {
      // The sides differ in sign, so the denominator is not zero; rounding
      // may still carry the parameter just past the edge's ends.
      const float t = std::clamp(previousSide / (previousSide - side), 0.0f, 1.0f);
      out[written++] = in[previous] + (current - in[previous]) * t;
    }
    if (currentInside) out[written++] = current;
    previous = i;
  }
  return written >= 3 ? written : 0;
}

int32_t ClipPolygonByPlane(const Vector3* in, int32_t count, const Vector3& normal, float d, Vector3* out) {
  if (count < 3) return 0;
  // Room for the faces the queries clip; a larger polygon is clipped in
  // the same way, its distances from the heap.
  constexpr int32_t kInPlace = 64;
  float inPlace[kInPlace];
  std::vector<float> more;
  float* sides = inPlace;
  if (count > kInPlace) {
    more.resize(static_cast<size_t>(count));
    sides = more.data();
  }
  for (int32_t i = 0; i < count; ++i) sides[i] = normal.Dot(in[i]) + d;
  return ClipPolygonBySides(in, sides, count, out);
}
