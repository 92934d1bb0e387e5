// The camera's near plane pushed out as far as the nearest drawn things and
// the ground around the camera allow: a far near plane keeps the depth
// buffer precise, one too far cuts into what is close.

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "landscape/landscape.h"
#include "scene/scene.h"

namespace scene_near_plane_detail {
namespace {

constexpr float kSmallestNear = 0.07f;
constexpr float kLargestStart = 0.5f;
constexpr float kGroundClearance = 0.2f;
constexpr float kLargestNear = 10.0f;
constexpr float kCornerFactor = 0.8f;
constexpr float kCornerRay = 20.0f;
constexpr float kAspectFactor = 0.067f;

Vector3 Normalised(const Vector3& v) {
  const float size = v.Size();
  return size > 0.0f ? v * (1.0f / size) : v;
}

}  // namespace
}  // namespace scene_near_plane_detail

using namespace scene_near_plane_detail;

void Scene::AdjustNearPlane(float squaredDistance) {
  const float n = camera_.Near();
  const float tl = camera_.Left();
  const float tt = camera_.Top();
  const Vector3 eye = camera_.Position();
  const Matrix3& axes = camera_.Orientation();
  const Vector3 side = axes.Aside();
  const Vector3 up = axes.Up();
  const Vector3 view = axes.Direction();
  const Landscape* const landscape = landscape_;

  // 1. and 2.
  float c = squaredDistance > 0.0f ? std::sqrt(squaredDistance) : kSmallestNear;
  const float aspect = engine_ != nullptr ? engine_->UIArea().baseAspect : 0.75f;
  const float g = tt > 0.0f ? aspect * kAspectFactor / tt : kLargestStart;
  float f = std::min(kLargestStart, g);
  // 3. Something right under the near plane's bottom edge bounds it.
  if (c < f && landscape != nullptr) {
    const Vector3 along = Normalised(side * 0.0f + up * -tt + view * n);
    CollisionBuffer hits;
    const Landscape::FilterNone filter;
    landscape->ObjectCollisionLine(0.0f, hits, filter, eye, eye + along * (1.5f * f), 0.0f,
                                   IntersectionLevel::View, IntersectionLevel::Geom, 0);
    float nearest2 = -1.0f;
    for (const CollisionResult& hit : hits) {
      const float h2 = (hit.position - eye).SquaredSize();
      if (nearest2 < 0.0f || h2 < nearest2) nearest2 = h2;
    }
    if (nearest2 >= 0.0f) f = nearest2 / 4.0f > c * c ? std::min(f, std::sqrt(nearest2) / 2.0f) : c;
    c = f;
  }
  // 4. The ground along the four corner rays, as distances along the view.
  const float cornerScale = 1.0f / std::sqrt(1.0f + tt * tt + tl * tl);
  float reach = kCornerRay;
  for (const float sv : {-1.0f, 1.0f}) {
    for (const float su : {-1.0f, 1.0f}) {
      const Vector3 corner = view + up * (su * tt) + side * (sv * tl);
      const float length = corner.Size();
      if (landscape == nullptr || length <= 0.0f) continue;
      const float hit = landscape->IntersectWithGroundOrWater(
          nullptr, eye, corner * (1.0f / length), 0.0f, kCornerRay);
      reach = std::min(reach, hit * cornerScale);
    }
  }
  // 5. A lower bound the ground under the near plane's bottom allows.
  float k = 0.0f;
  if (g > kGroundClearance) {
    const float q = std::sqrt(n * n + tt * tt);
    const float a = q * kGroundClearance / n;
    float y = std::min(g, kLargestStart) * q / n;
    if (landscape != nullptr) {
      for (const float sideways : {0.0f, tl, -tl}) {
        if (!(a < y)) break;
        const Vector3 ray = Normalised(view * n - up * tt + side * sideways);
        const float hit = landscape->IntersectWithGroundOrWater(nullptr, eye, ray, 0.0f, y);
        if (hit < y) y = 0.95f * hit;
      }
    }
    k = std::min(kLargestStart, std::max(kGroundClearance, n / q * y));
  } else {
    k = std::max(kSmallestNear, g);
  }
  // 6. and 7.
  reach = std::max(kCornerFactor * reach, k);
  c = std::min({c * cornerScale, reach, kLargestNear});
  if (c > n) {
    camera_.SetClipRange(c, camera_.Far(), camera_.ClipDistance1(), camera_.ClipDistance2(),
                         camera_.ClipParam());
  }
}
