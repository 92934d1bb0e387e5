/*
 * Both orders end in one comparison; the sphere variant only changes the viewpoint first.
 */
#include "entities/lights/light_ordering.h"

int CompareLights(const Light& a, const Light& b, const Vector3& camera) {
  // Cross-multiplying avoids dividing by a zero distance. Importance 4 at distance 2 against 1 at
  // distance 3 gives 36 - 4 > 0, so a leads.
  const float s = a.Importance() * (camera - b.OrderingPosition()).SquaredSize() -
                  b.Importance() * (camera - a.OrderingPosition()).SquaredSize();
  if (s > 0) return 1;
  if (s == 0) return 0;
  return -1;
}

int CompareLightsForSphere(const Light& a, const Light& b, const Vector3& camera, const Vector3& centre,
                           float radius) {
  const Vector3 out = camera - centre;
  const float distance2 = out.SquaredSize();
  Vector3 from = camera;
  if (distance2 > radius * radius) from = centre + out * (radius / out.Size());
  return CompareLights(a, b, from);
}
