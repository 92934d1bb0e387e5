#include "core/math/vector3.h"

#include <algorithm>

// The fast normalization can land a hair outside [-1, 1]; the clamps keep the
// inverse trigonometry from answering NaN for (anti)parallel vectors.

float Vector3::AngleBetween(const Vector3& other) const {
  return std::acos(std::clamp(CosAngle(other), -1.0f, 1.0f));
}

float Vector3::ElevationAngle() const {
  if (y == 0.0f) return 0.0f;
  return std::asin(std::clamp(Normalized().y, -1.0f, 1.0f));
}

float Vector3::HeadingAngle() const {
  if (x == 0.0f && z == 0.0f) return 0.0f;
  const float heading = std::acos(std::clamp(Vector3(x, 0.0f, z).Normalized().z, -1.0f, 1.0f));
  return x >= 0.0f ? -heading : heading;
}
