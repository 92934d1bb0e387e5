#include "scene/scene_complexity.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace {

constexpr float kHighFactor = 0.3f;
constexpr float kLowComplexity = 200'000.0f;
constexpr float kHighComplexity = 1'000'000.0f;
// Below this the main light casts no visible shadow.
constexpr float kStrongShadow = 12.0f / 255.0f;

}  // namespace

float LowComplexityLodFactor(float lodFarFactor) {
  return std::min(std::max(0.03f, 0.1f / lodFarFactor), kHighFactor);
}

float ComplexityLodFactor(float sceneComplexity, float lodFarFactor) {
  const float low = LowComplexityLodFactor(lodFarFactor);
  const float faces = std::trunc(std::clamp(sceneComplexity, 0.0f, 2.0f * kHighComplexity));
  const float k = Interpolate(faces, kLowComplexity, kHighComplexity, low, kHighFactor);
  return std::clamp(k, low, kHighFactor);
}

bool Scene::IsShadowLightStrong() const {
  return MainLightShadowStrength() >= kStrongShadow;
}

int32_t Scene::TerrainCost() const {
  const float cells = TheGameGlobals().visibility.currentViewDistance * 0.02f;
  return static_cast<int32_t>(std::nearbyint(std::min(cells * cells, 2.0e9f)));
}
