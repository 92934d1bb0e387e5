// What the lens flares ask of the Scene: how far a point shows from the
// screen's edges, and the two time averages started again on a camera switch.

#include <cmath>

#include "engine/engine.h"
#include "scene/scene.h"

namespace scene_flares_detail {
namespace {

// 1 within 0.85 of the half-size from the centre, 0 beyond 1.1, linear between.
float EdgeFactor(float coordinate, float size) {
  if (size <= 0.0f) return 0.0f;
  const float v = std::fabs(2.0f * coordinate / size - 1.0f);
  if (v < 0.85f) return 1.0f;
  if (v > 1.1f) return 0.0f;
  return 1.0f - (v - 0.85f) / (1.1f - 0.85f);
}

}  // namespace
}  // namespace scene_flares_detail

float Scene::ScreenEdgeFade(const Vector3& point, float& x, float& y) const {
  if (!ProjectToScreen(point, x, y) || engine_ == nullptr) return 0.0f;
  using scene_flares_detail::EdgeFactor;
  return EdgeFactor(x, static_cast<float>(engine_->WidthBB())) *
         EdgeFactor(y, static_cast<float>(engine_->HeightBB()));
}

void Scene::ResetFlareCurves() {
  flareCurve_.Reset();
  flareCurve2_.Reset();
}
