#include "objects/clip_polygon.h"

int32_t ClipPolygonByPlane(const Vector3* in, int32_t count, const Vector3& normal, float d, Vector3* out) {
  if (count <= 0) return 0;
  int32_t written = 0;
  Vector3 previous = in[count - 1];
  float previousSide = normal.Dot(previous) + d;
  for (int32_t i = 0; i < count; ++i) {
    const Vector3& current = in[i];
    const float side = normal.Dot(current) + d;
    const bool currentInside = side >= 0.0f;
    const bool previousInside = previousSide >= 0.0f;
    if (currentInside != previousInside) {
      // Where the edge crosses the plane; the sides differ in sign, so the
      // denominator is not zero.
      const float t = previousSide / (previousSide - side);
      out[written++] = previous + (current - previous) * t;
    }
    if (currentInside) out[written++] = current;
    previous = current;
    previousSide = side;
  }
  return written;
}
