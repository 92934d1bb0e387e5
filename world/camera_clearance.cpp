/*
 * Shortens the line from the eye to the outside camera where objects stand in its way.
 * ClearOutsideCamera describes the ray bundles, CameraProbe casts a bundle and keeps its shortest
 * free length, and CountedFraction decides hit by hit whether an object shortens it at all. The
 * lengths are joined into one, so the camera only moves along its line to the eye. Nothing is kept
 * between calls.
 */
#include "world/camera_clearance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace camera_clearance {

constexpr float kSeeThroughDensity = -9.0f;
constexpr float kThinDensity = -3.0f;
// A see-through object stops a ray no nearer than this many metres.
constexpr float kSeeThroughDepth = 1.2f;
constexpr float kBundleSpread = 0.2f;
constexpr float kWideBundleSpread = 0.5f;
constexpr float kPulledIn = 1.001f;

// The hit's fraction as it counts, or a negative value when it does not.
float CountedFraction(const CameraRayHit& hit, const CameraProbeRays& rays, float rayLength, float entitySize) {
  if (hit.viewDensity > kThinDensity) return -1.0f;
  if (hit.size <= 0.0f) return -1.0f;
  const Vector3 offset = hit.place - rays.aim;
  const float distance2 = offset.x * offset.x + offset.z * offset.z + offset.y * offset.y;
  const float halfSize = entitySize * 0.5f;
  const float reach = std::max(rays.length, 2.0f) * hit.size;
  // Squaring both sides spares a square root. With an entity size of 4, a length of 10 and an
  // object of size 1, the half size is 2 and the reach 10, so the object is dropped beyond 5 m
  // from the aim.
  if (distance2 * halfSize * halfSize > reach * reach) return -1.0f;
  if (hit.viewDensity > kSeeThroughDensity) {
    if (!rays.acceptSeeThrough) return -1.0f;
    return std::max(hit.fraction, kSeeThroughDepth / rayLength);
  }
  return hit.fraction;
}

}  // namespace camera_clearance

float CameraProbe(CameraRayCaster& caster, const CameraProbeRays& rays, float entitySize) {
  using namespace camera_clearance;
  const std::array<Vector3, 5> directions = {Vector3(), rays.side, -rays.side, rays.up, -rays.up};
  const int32_t count = std::clamp<int32_t>(rays.count, 0, static_cast<int32_t>(directions.size()));
  float free = rays.length;
  std::vector<CameraRayHit> hits;
  for (int32_t ray = 0; ray < count; ++ray) {
    const Vector3& direction = directions[static_cast<size_t>(ray)];
    const Vector3 start = rays.from + direction * rays.startOffset;
    const Vector3 end = rays.to + direction * rays.endOffset;
    const float rayLength = (end - start).Size();
    // The negated test also skips a length that is not a number.
    if (!(rayLength > 0.0f)) continue;
    hits.clear();
    caster.CastRay(start, end, rays.reverse, hits);
    for (const CameraRayHit& hit : hits) {
      const float fraction = CountedFraction(hit, rays, rayLength, entitySize);
      // An outer ray can be longer than the bundle, but free starts at rays.length and only
      // shrinks.
      if (fraction >= 0.0f) free = std::min(free, fraction * rayLength);
    }
  }
  return free;
}

bool ClearOutsideCamera(CameraRayCaster& caster, Vector3& camera, const Vector3& eye, float entitySize) {
  using namespace camera_clearance;
  const Vector3 toCamera = camera - eye;
  const float length = toCamera.Size();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  const Vector3 worldUp(0.0f, 1.0f, 0.0f);
  Vector3 side = worldUp.Cross(toCamera);
  // Straight up or down: any horizontal side will do.
  side = side.SquaredSize() > 0.0f ? side.Normalized() : Vector3(1.0f, 0.0f, 0.0f);
  const Vector3 up = toCamera.Cross(side).Normalized();

  CameraProbeRays out;
  out.side = side;
  out.up = up;
  out.length = length;
  out.aim = camera;
  out.from = eye;
  out.to = camera;
  // The outer rays leave the eye together and fan out: at 10 m they end 2 m beside the camera
  // point.
  out.endOffset = kBundleSpread * length;
  float free = CameraProbe(caster, out, entitySize);
  if (free > length) {
    CameraProbeRays wide = out;
    wide.endOffset = kWideBundleSpread * length;
    wide.acceptSeeThrough = true;
    free = CameraProbe(caster, wide, entitySize);
  }
  free = std::min(free, length);
  CameraProbeRays back = out;
  back.from = camera;
  back.to = eye;
  back.startOffset = kBundleSpread * length;
  back.endOffset = 0.0f;
  back.reverse = true;
  free = std::max(free, length - CameraProbe(caster, back, entitySize) + kBundleSpread);
  CameraProbeRays seeThrough = out;
  seeThrough.acceptSeeThrough = true;
  free = std::min(free, CameraProbe(caster, seeThrough, entitySize));
  camera = eye + toCamera * (free / length);
  // The margin hides tiny corrections: 10 m cut to 9.995 m still moves the camera but returns
  // false.
  return length > kPulledIn * free;
}
