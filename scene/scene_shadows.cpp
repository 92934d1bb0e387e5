// Whether an object's shadow can reach the visible world, and the depth
// range each shadow cascade's casters start at.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "landscape/landscape.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace scene_shadows_detail {
namespace {

constexpr float kHighestShadowY = -0.2f;
constexpr float kSmallestReach = 100.0f;
constexpr float kSnapDistance = 0.01f;

// The depth of the caster's nearest point, its bounding sphere taken along the light.
float CasterDepth(const ShadowCaster& caster, const Vector3& direction) {
  return caster.position.Dot(direction) - caster.radius;
}

}  // namespace
}  // namespace scene_shadows_detail

using namespace scene_shadows_detail;

Vector3 ShadowDirectionOf(const Vector3& lightDirection) {
  // A level light (1,0,0) becomes (1,-0.2,0) and, normalised, about (0.981,-0.196,0).
  if (lightDirection.y <= kHighestShadowY) return lightDirection;
  Vector3 lowered{lightDirection.x, kHighestShadowY, lightDirection.z};
  return lowered * (1.0f / lowered.Size());
}

float Scene::ShadowReach() {
  return std::max(TheGameGlobals().visibility.shadowDistance, kSmallestReach);
}

// Follows the direction from a to the ground, at most m away. On an early false, end is untouched,
// so callers fill it first. The search runs a tenth past m, and a hit out there still counts as a
// miss.
bool Scene::ShadowGroundHit(const Vector3& a, Vector3& end, const Vector3& direction,
                            float m) const {
  if (direction.y > 0.0f || landscape_ == nullptr) return false;
  const float t = landscape_->IntersectWithGround(&end, a, direction, 1.1f * m);
  if (t > m) return false;
  // A start this close to the ground is put on the surface at that spot.
  if (t <= kSnapDistance) end.y = landscape_->SurfaceY(end.x, end.z);
  return true;
}

// True when the shadow cannot be seen. The tests run from cheap to costly, and the ground rays
// come last. Here d2 is a squared distance, s the far distance and r the object's radius.
bool Scene::IsShadowCulled(float s, const Vector3& p, float d2, float r) const {
  const float reach = ShadowReach();
  const float whole = reach + s + r;
  if (d2 > whole * whole) return true;
  if (camera_.ClipFlagsFarDistance(p, reach + r, nullptr, s) != 0) return true;
  const uint32_t outside = camera_.ClipFlagsFarDistance(p, r, nullptr, s);
  // The object itself is in view, so its shadow is kept.
  if (outside == 0) return false;
  // Outside a plane that the shadow's direction is flagged for as well, so the shadow does not
  // come back in.
  if ((outside & camera_.DirectionClipFlagsFarDistance(ShadowDirection(), s)) != 0) return true;
  const Vector3 above = p + Vector3{0, r, 0};
  const Vector3 below = p - Vector3{0, r, 0};
  Vector3 aboveEnd = above;
  Vector3 belowEnd = below;
  const Vector3 direction = ShadowDirection();
  // One hit is enough: the end that missed keeps its starting point, and the segment still spans
  // the shadow.
  if (!ShadowGroundHit(above, aboveEnd, direction, reach) &&
      !ShadowGroundHit(below, belowEnd, direction, reach))
    return true;
  return camera_.IsSegmentClippedFarDistance(belowEnd, aboveEnd, 2.0f * r, s);
}

float Scene::MinCasterDepth(std::span<const ShadowCaster> casters, int32_t c) const {
  // The rain map looks straight down and takes every caster with a shadow level; the other
  // cascades ask for their bit. With no caster the result is FLT_MAX.
  const Vector3 direction = c == kRainMapCascade ? Vector3{0, -1, 0} : ShadowDirection();
  float nearest = FLT_MAX;
  for (const ShadowCaster& caster : casters) {
    if (caster.shadowLevel == kNoShadowLevel) continue;
    if (c < kRainMapCascade && (caster.cascades & (1u << c)) == 0) continue;
    nearest = std::min(nearest, CasterDepth(caster, direction));
  }
  return nearest;
}

void Scene::ComputeCascadeCasterDepths(std::span<const ShadowCaster> shadowPass) {
  std::array<float, 4> depths{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  const Vector3 direction = ShadowDirection();
  for (const ShadowCaster& caster : shadowPass) {
    if (caster.shadowLevel == kNoShadowLevel) continue;
    const float v = CasterDepth(caster, direction);
    // One pass serves all four cascades: a mask of 5 lowers the depths of cascades 0 and 2. A
    // cascade without casters keeps FLT_MAX.
    for (size_t c = 0; c < depths.size(); ++c) {
      if ((caster.cascades & (1u << c)) != 0) depths[c] = std::min(depths[c], v);
    }
  }
  lightBitDistances_ = depths;
}

// Finds how far a shadow volume must run to get into the ground, starting from length and growing
// corner by corner.
float Scene::ShadowVolumeGroundDistance(const Vector3& minimum, const Vector3& maximum,
                                        const Matrix4& transform, float length) {
  // The light as it shines, not the shadows' lowered direction: once it
  // comes from below the horizon nothing casts a shadow volume.
  const Vector3 light = mainLight_.MainLightSource();
  if (light.y > 0.0f) return 0.0f;
  const float reach = ShadowReach();
  // Upright within 5 degrees: the bottom corners add nothing.
  const bool upright = transform.orientation.Up().y > 0.996194f;
  float x = length;
  for (int bottom = upright ? 1 : 0; bottom < 2; ++bottom) {
    const float y = bottom == 0 ? minimum.y : maximum.y;
    for (const float cx : {minimum.x, maximum.x}) {
      for (const float cz : {minimum.z, maximum.z}) {
        const Vector3 corner = transform.TransformPoint({cx, y, cz});
        if (landscape_ != nullptr) {
          // Starts from the distance already reached, so a corner can only lengthen the volume:
          // from 10, ground 5 further on gives 15.
          const float h = landscape_->IntersectWithGround(nullptr, corner + light * x, light,
                                                          1.01f * reach - x);
          if (h > 0.0f) x = std::max(x, h + x);
        }
        // Close enough to the full reach that the other corners no longer matter.
        if (x >= 0.99f * reach) return x;
      }
    }
  }
  return x;
}
