#pragma once
// Vector3: x, y, z as floats; y is up, x and z span the horizontal plane.

#include <cfloat>
#include <cmath>

#include "core/math/scalar.h"

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3& operator+=(const Vector3& o) {
    x += o.x, y += o.y, z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(const Vector3& o) {
    x -= o.x, y -= o.y, z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s, y *= s, z *= s;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;

  constexpr float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vector3 Cross(const Vector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr float SquaredSize() const { return Dot(*this); }
  float Size() const { return std::sqrt(SquaredSize()); }

  // Scales to unit length and returns the former length; a tiny vector is
  // left as it is and 0 is returned.
  float Normalize() {
    const float squared = SquaredSize();
    if (squared <= kTinySquaredLength) return 0.0f;
    const float inverse = FastInvSqrt(squared);
    *this *= inverse;
    return 1.0f / inverse;
  }
  // The same with an exact 1 / sqrt.
  float NormalizeFast() {
    const float squared = SquaredSize();
    if (squared <= kTinySquaredLength) return 0.0f;
    const float length = std::sqrt(squared);
    *this *= 1.0f / length;
    return length;
  }
  // A unit copy, or an unchanged copy of a tiny vector.
  Vector3 Normalized() const {
    Vector3 copy = *this;
    copy.Normalize();
    return copy;
  }

  float Distance(const Vector3& other) const {
    const float squared = (*this - other).SquaredSize();
    if (squared <= kTinySquaredLength) return 0.0f;
    if (squared > FLT_MAX) return squared;
    return squared * FastInvSqrt(squared);
  }
  // Cosine of the angle to the other vector; 0 when either is zero.
  float CosAngle(const Vector3& other) const {
    const float product = SquaredSize() * other.SquaredSize();
    if (!(product > 0.0f)) return 0.0f;
    return Dot(other) * FastInvSqrt(product);
  }
  float AngleBetween(const Vector3& other) const;
  // Angle above the horizontal plane.
  float ElevationAngle() const;
  // Angle around the up axis from +z; negative towards +x.
  float HeadingAngle() const;

  void MaxComponents(const Vector3& o) {
    if (o.x > x) x = o.x;
    if (o.y > y) y = o.y;
    if (o.z > z) z = o.z;
  }
  void MinComponents(const Vector3& o) {
    if (o.x < x) x = o.x;
    if (o.y < y) y = o.y;
    if (o.z < z) z = o.z;
  }
  static Vector3 Max(const Vector3& a, const Vector3& b) {
    Vector3 result = a;
    result.MaxComponents(b);
    return result;
  }
  static Vector3 Min(const Vector3& a, const Vector3& b) {
    Vector3 result = a;
    result.MinComponents(b);
    return result;
  }
  // Grows the box [min, max] to contain the point.
  static void ExtendMinMax(Vector3& min, Vector3& max, const Vector3& point) {
    min.MinComponents(point);
    max.MaxComponents(point);
  }

  // IsFiniteNumber of x, y, z in turn, stopping at the first failure (the
  // finite case, asked on every query, stays inline).
  bool IsFinite() const {
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) [[likely]] return true;
    return IsFiniteNumber(x) && IsFiniteNumber(y) && IsFiniteNumber(z);
  }
};

constexpr Vector3 operator*(float s, const Vector3& v) {
  return v * s;
}

inline constexpr Vector3 kZeroVector3{};

// The distance of two points over the ground, height left out: how far apart
// walkers, zones and listeners are on the map.
inline float HorizontalDistanceSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}
inline float HorizontalDistance(const Vector3& a, const Vector3& b) {
  return std::sqrt(HorizontalDistanceSquared(a, b));
}
