#pragma once
// What the shadow tests read of a draw entry queued for the shadow or the
// rain-map pass: where it is, how large, its shadow level (127: casts
// none) and the cascades it casts into (bit c for cascade c).

#include <cstdint>

#include "core/math/vector3.h"

struct ShadowCaster {
  Vector3 position;
  float radius = 0.0f;
  int32_t shadowLevel = 0;
  uint32_t cascades = 0;
};

// A shadow level that casts nothing.
inline constexpr int32_t kNoShadowLevel = 127;
// The cascade of the rain map, measured straight down.
inline constexpr int32_t kRainMapCascade = 4;

// The main light's shadow direction: its direction, never rising above
// -0.2 (then normalised again), so shadows always reach the ground.
Vector3 ShadowDirectionOf(const Vector3& lightDirection);
