/*
 * Answers spatial questions for the behaviours from positions, velocities and the navigation mesh,
 * and keeps no state between calls. The two random-point functions share one terrain draw and
 * differ in the mesh query that follows: one looks for the nearest mesh point, the other cuts a
 * walk short at a boundary. The intercept and quadrant functions are plain geometry, decided on x
 * and z.
 */
#include "ai/agent/ai_spatial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_perception.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace ai_spatial {

// The smallest normal positive float, so tests against it catch little more than exact zero.
constexpr float kTiny = std::numeric_limits<float>::min();

// With the centre at x 100, a half size of 50 and a draw of 0.25, x becomes 50 + 25 = 75.
Vector3 RandomPointOnTerrain(const Vector3& centre, float halfSize, const AIPerception& perception) {
  const float x = centre.x - halfSize + RandomFloat() * (2.0f * halfSize);
  const float z = centre.z - halfSize + RandomFloat() * (2.0f * halfSize);
  return {x, perception.TerrainHeight(x, z), z};
}

}  // namespace ai_spatial

std::optional<Vector3> FindRandomNavPoint(const Vector3& centre, float halfSize, const AIPathGraphWorld* paths,
                                          const AIPerception& perception, int32_t tries,
                                          const AINavFilter& filter) {
  if (paths == nullptr) return std::nullopt;
  for (int32_t i = 0; i < tries; ++i) {
    const Vector3 point = ai_spatial::RandomPointOnTerrain(centre, halfSize, perception);
    std::optional<Vector3> found =
        paths->NearestNavMeshPoint(point, kRandomNavPointSearch, filter.includeFlags, filter.excludeFlags);
    if (found.has_value()) return found;
  }
  return std::nullopt;
}

Vector3 RandomNavPointToward(const Vector3& start, float halfSize, const AIPathGraphWorld* paths,
                             const AIPerception& perception, const AINavFilter& filter) {
  const Vector3 point = ai_spatial::RandomPointOnTerrain(start, halfSize, perception);
  // Without a mesh world the drawn point is returned as it is, with no check that it can be
  // reached.
  if (paths == nullptr) return point;
  const std::optional<Vector3> hit = paths->RaycastNavMesh(start, point, filter.includeFlags, filter.excludeFlags);
  return hit.value_or(point);
}

std::optional<Vector3> InterceptPoint(const Vector3& targetPosition, const Vector3& targetVelocity,
                                      const Vector3& pursuerPosition, float pursuerSpeedSquared) {
  using ai_spatial::kTiny;
  const float targetSpeedSquared = targetVelocity.x * targetVelocity.x + targetVelocity.z * targetVelocity.z;
  if (targetSpeedSquared < kTiny) return targetPosition;
  const float dx = targetPosition.x - pursuerPosition.x;
  const float dz = targetPosition.z - pursuerPosition.z;
  const float c = dx * dx + dz * dz;
  if (pursuerSpeedSquared < kTiny || c < kTiny) return std::nullopt;
  const float a = targetSpeedSquared - pursuerSpeedSquared;
  const float b = 2.0f * (targetVelocity.x * dx + targetVelocity.z * dz);
  float t = 0.0f;
  // At equal speeds the square term vanishes and the division by 2a would fail, so the linear rest
  // b * t + c = 0 is solved.
  if (std::fabs(a) < kTiny) {
    if (std::fabs(b) < kTiny) return std::nullopt;
    t = -c / b;
  } else {
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f) return std::nullopt;
    if (d <= kTiny) {
      t = -b / (2.0f * a);
    } else {
      const float root = std::sqrt(d);
      const float t1 = (-b - root) / (2.0f * a);
      const float t2 = (-b + root) / (2.0f * a);
      // The sign of a decides which root is smaller, so they are sorted before the earliest one
      // not in the past is taken.
      const float low = std::min(t1, t2);
      const float high = std::max(t1, t2);
      // Both meetings in the past: a target running away from a slower
      // pursuer is never caught.
      if (high < 0.0f) return std::nullopt;
      t = low >= 0.0f ? low : high;
    }
  }
  // A meeting only in the past is none.
  if (!std::isfinite(t) || t < 0.0f) return std::nullopt;
  t = std::clamp(t, 0.0f, kInterceptMaxSeconds);
  return targetPosition + targetVelocity * t;
}

// The sign of the cross product gives the side: for a = (0, 0, 1) and b = (-1, 0, 1) it is 1,
// hence 2. A right angle has dot 0 and counts as behind.
int32_t DirectionQuadrant(const Vector3& a, const Vector3& b) {
  const float dot = a.x * b.x + a.z * b.z;
  const float angle = std::atan2(a.x * b.z - b.x * a.z, dot);
  if (dot > 0.0f) return angle > 0.0f ? 2 : 1;
  return angle > 0.0f ? 3 : 4;
}

}  // namespace zrn
