#pragma once
// The spatial routines of the behaviours: a random reachable point on the
// navigation mesh near a place, where a pursuer meets a moving target, and
// in which quarter around one direction another lies.

#include <array>
#include <cstdint>
#include <optional>

#include "core/math/vector3.h"

namespace zrn {

class AIPathGraphWorld;
class AIPerception;

struct AINavFilter {
  std::array<float, 64> areaCosts;
  uint16_t includeFlags = 0xFFFF;
  // "disabled", "jumpover", "jumpdown", "climb", "crawl", "crouch" and the
  // unnamed 0x8000; swimming stays allowed.
  uint16_t excludeFlags = 0x8F82;

  AINavFilter() { areaCosts.fill(1.0f); }
};

// The nearest-point search around each random point.
inline constexpr float kRandomNavPointSearch = 10.0f;
// Predicted meetings further ahead are taken at this time.
inline constexpr float kInterceptMaxSeconds = 5.0f;

// Up to `tries` random points in the square around the centre, each on the
// terrain, each searched for the nearest navigable point within 10 m; the
// first found. None without a navigation mesh.
std::optional<Vector3> FindRandomNavPoint(const Vector3& centre, float halfSize, const AIPathGraphWorld* paths,
                                          const AIPerception& perception, int32_t tries,
                                          const AINavFilter& filter = AINavFilter());
// A random point of the square, shortened to where a walk along the mesh
// from the start towards it meets a boundary.
Vector3 RandomNavPointToward(const Vector3& start, float halfSize, const AIPathGraphWorld* paths,
                             const AIPerception& perception, const AINavFilter& filter = AINavFilter());

// Where the pursuer (of that speed squared) meets the target, predicted at
// most 5 s ahead; none when it cannot.
std::optional<Vector3> InterceptPoint(const Vector3& targetPosition, const Vector3& targetVelocity,
                                      const Vector3& pursuerPosition, float pursuerSpeedSquared);

// 1 ahead on the right-hand side of a (angle <= 0), 2 ahead on the left,
// 3 behind on the left, 4 behind on the right; x and z only.
int32_t DirectionQuadrant(const Vector3& a, const Vector3& b);

}  // namespace zrn
