#include "objects/clip_polygon.h"

#include <algorithm>

int32_t ClipPolygonByPlane(const Vector3* in, int32_t count, const Vector3& normal, float d, Vector3* out) {
  if (count < 3) return 0;
  int32_t written = 0;
  Vector3 previous = in[count - 1];
  float previousSide = normal.Dot(previous) + d;
  for (int32_t i = 0; i < count; ++i) {
    const Vector3& current = in[i];
    const float side = normal.Dot(current) + d;
    const bool currentInside = side >= 0.0f;
    const bool previousInside = previousSide >= 0.0f;
    // A vertex on the plane is its own crossing: no second copy of it.
    if (currentInside != previousInside && side != 0.0f && previousSide != 0.0f) {
      // The sides differ in sign, so the denominator is not zero; rounding
      // may still carry the parameter just past the edge's ends.
      const float t = std::clamp(previousSide / (previousSide - side), 0.0f, 1.0f);
      out[written++] = previous + (current - previous) * t;
    }
    if (currentInside) out[written++] = current;
    previous = current;
    previousSide = side;
  }
  return written >= 3 ? written : 0;
}
