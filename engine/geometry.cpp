#include "engine/geometry.h"

#include <cmath>

#include "core/math/scalar.h"
#include "models/vertex_encodings.h"

namespace {

constexpr float kDegenerateMapping = 1e-8f;
constexpr float kHalfSqrt2 = 0.70710677f;

// Unit length, or unchanged when too short to have a direction.
Vector3 Unit(Vector3 v) {
  v.NormalizeFast();
  return v;
}

// The part of v perpendicular to the unit normal.
Vector3 Perpendicular(const Vector3& v, const Vector3& normal) {
  return v - normal * normal.Dot(v);
}

// The pair 45 degrees either side of the pair's mean direction in the plane
// of the normal, in the order of the given pair; false when the mean has no
// direction and requireMean asks for one (else it stays unnormalized).
bool SpreadPair(const Vector3& normal, Vector3& tangent, Vector3& bitangent, bool requireMean) {
  Vector3 mean = Perpendicular((tangent + bitangent) * 0.5f, normal);
  if (mean.SquaredSize() < kTinySquaredLength) {
    if (requireMean) return false;
  } else {
    mean.NormalizeFast();
  }
  const Vector3 side = normal.Cross(mean);
  if (side.Dot(tangent) > 0.0f) {
    tangent = Unit(mean + side);
    bitangent = Unit(mean - side);
  } else {
    tangent = Unit(mean - side);
    bitangent = Unit(mean + side);
  }
  return true;
}

// The normal tilted towards the pair by one step of a map of those depths.
Vector3 TiltedNormal(const Vector3& normal, const Vector3& tangent, const Vector3& bitangent,
                     int32_t bitsU, int32_t bitsV) {
  const float a = 1.0f / (std::ldexp(1.0f, bitsU) - 1.0f);
  const float b = 1.0f / (std::ldexp(1.0f, bitsV) - 1.0f);
  const float k = 1.0f - std::sqrt(1.0f - a * a - b * b);
  const Vector3 tilted = normal + tangent * a + bitangent * b - normal * k;
  return tilted.IsFinite() ? tilted : Vector3{0.0f, 1.0f, 0.0f};
}

}  // namespace

bool ComputeTangentFrame(uint32_t packedNormal, const Vector3& position0, const Vector3& position1,
                         const Vector3& position2, const UVPair& uv0, const UVPair& uv1,
                         const UVPair& uv2, uint32_t& tangent, uint32_t& bitangent, int32_t bitsU,
                         int32_t bitsV) {
  const Vector3 e1 = position1 - position0;
  const Vector3 e2 = position2 - position0;
  const float du1 = uv1.u - uv0.u;
  const float dv1 = uv1.v - uv0.v;
  const float du2 = uv2.u - uv0.u;
  const float dv2 = uv2.v - uv0.v;
  const float det = du2 * dv1 - dv2 * du1;
  const Vector3 normal = UnpackNormal101010(packedNormal);
  if (std::fabs(det) < kDegenerateMapping) {
    Vector3 t = Perpendicular({1.0f, 0.0f, 0.0f}, normal);
    if (t.SquaredSize() < kTinySquaredLength) t = Perpendicular({0.0f, 1.0f, 0.0f}, normal);
    t = Unit(t);
    tangent = PackNormal101010(t);
    bitangent = PackNormal101010(normal.Cross(t));
    return false;
  }
  Vector3 t = Unit((e2 * dv1 - e1 * dv2) * det);
  Vector3 b = Unit((e1 * du2 - e2 * du1) * det);
  if (!SpreadPair(normal, t, b, true)) return false;
  const Vector3 tilted = TiltedNormal(normal, t, b, bitsU, bitsV);
  SpreadPair(tilted, t, b, false);
  tangent = PackNormal101010(t);
  bitangent = PackNormal101010(b);
  return true;
}

Vector3 DiagonalDirections(const Vector3& direction, const Vector3& normal, Vector3& first,
                           Vector3& second) {
  const Vector3 p = Unit(Perpendicular(direction, normal));
  const Vector3 across = p.Cross(normal);
  first = (p + across) * kHalfSqrt2;
  second = (p - across) * kHalfSqrt2;
  return p;
}

float SnapToPixelCenter(float value) {
  return std::nearbyint(value) + 0.5f;
}

PixelPoint SnapToPixelCenter(const PixelPoint& point) {
  return {SnapToPixelCenter(point.x), SnapToPixelCenter(point.y)};
}
