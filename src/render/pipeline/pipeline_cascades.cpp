/*
 * Fits light-aligned boxes around the camera's view, sorts casters into them, draws their depth
 * maps and turns those into a screen-sized shadow mask. SetupCascades fills CascadeData, which the
 * other steps read: GetShadowMask gives a box its cascade bits, NextCascadeRange finds the
 * matching runs in the sorted list, and RenderShadowPass draws them. ResolveSunShadows then draws
 * one strip over the screen with the constants from SunResolveBlock. Light-space coordinates are
 * measured from the camera's position, while planes and cascade origins are in world space. The
 * texture filled at the end supplies the rotations that the resolve step binds.
 */
#include "src/render/pipeline/pipeline_cascades.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/profiler/profiler.h"
#include "resources/images/texture_formats.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"

namespace zrn {
namespace {

// Multiplying by this turns radians into degrees, dividing turns them back.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kSplitFactor = 2.0f;
constexpr float kSnap = 0.5f;
constexpr float kNormalTolerance = 1e-4f;
constexpr float kDistanceTolerance = 0.1f;
constexpr float kClipMatch = 0.99f;
// Used twice by RainBit: as the farthest distance sideways from the camera and as the length a box
// is swept along the fall.
constexpr float kRainReach = 200;
constexpr float kDeeperThan = 0.1f;

// Rotates without moving, so a vector relative to the camera stays relative to it. FromLight
// undoes this as long as the three rows are of unit length and at right angles.
Vector3 ToLight(const std::array<Vector3, 3>& basis, const Vector3& v) {
  return {basis[0].Dot(v), basis[1].Dot(v), basis[2].Dot(v)};
}

Vector3 FromLight(const std::array<Vector3, 3>& basis, const Vector3& v) {
  return basis[0] * v.x + basis[1] * v.y + basis[2] * v.z;
}

// Distance of the box's corner nearest the inside and farthest out.
float NearestDistance(const Plane& plane, const Box3& box) {
  // Planes face outward, so a positive distance lies outside. For normal (1, 0, 0) and d 10, a box
  // from x 12 to 15 has its nearest corner at 2 and lies wholly outside.
  const Vector3 p{plane.normal.x >= 0 ? box.min.x : box.max.x,
                  plane.normal.y >= 0 ? box.min.y : box.max.y,
                  plane.normal.z >= 0 ? box.min.z : box.max.z};
  return plane.Distance(p);
}

// The opposite corner to NearestDistance. When this is positive and the nearest distance is not,
// the box crosses the plane.
float FarthestDistance(const Plane& plane, const Box3& box) {
  const Vector3 p{plane.normal.x >= 0 ? box.max.x : box.min.x,
                  plane.normal.y >= 0 ? box.max.y : box.min.y,
                  plane.normal.z >= 0 ? box.max.z : box.min.z};
  return plane.Distance(p);
}

// A box that just touches the plane, at distance 0, still counts as inside.
bool Outside(const Plane& plane, const Box3& box) {
  return NearestDistance(plane, box) > 0;
}

// The plane through the origin spanned by two edges, facing away from the
// inside point.
Plane OutwardPlane(const Vector3& through, const Vector3& a, const Vector3& b,
                   const Vector3& inside) {
  // The sign of the cross product depends on the order of the edges, so the inside point decides
  // the direction, and callers may pass the edges either way round.
  Vector3 normal = a.Cross(b).Normalized();
  if (normal.Dot(inside - through) > 0) normal = -normal;
  return Plane{normal, normal.Dot(through)};
}

// Plane in light space (unit axis normal, offset) to world space.
Plane LightPlaneToWorld(const std::array<Vector3, 3>& basis, const Vector3& axis, float offset,
                        const Vector3& eye) {
  // The offset is measured from the camera; adding the normal's share of the eye position moves
  // the plane into the world.
  const Vector3 normal = FromLight(basis, axis);
  return Plane{normal, offset + normal.Dot(eye)};
}

// The result is relative to the camera, with no position added. With slopeAcross 0.5, distance 10
// and across 1 the corner lies 10 ahead and 5 to the side. At distance 1 it serves as the
// direction of a view edge.
Vector3 CameraCorner(const PipelineCamera& camera, float distance, float across, float up) {
  const Matrix3& o = camera.orientation;
  return o.Column(2) * distance + o.Column(0) * (across * camera.slopeAcross * distance) +
         o.Column(1) * (up * camera.slopeUp * distance);
}

// The view's planes up to the distance: the shadow planes given, their
// far plane (the one facing along the camera) moved in, or else the
// camera's own frustum.
PlaneSet ReceiverPlanes(const PipelineCamera& camera, float farDistance, const PlaneSet& given) {
  const Matrix3& o = camera.orientation;
  const Vector3 eye = camera.position;
  const Vector3 forward = o.Column(2);
  if (given.count > 0) {
    // Works on a copy, so the caller's planes keep their own far distance.
    PlaneSet set = given;
    for (uint32_t i = 0; i < set.count; ++i)
      if (set.planes[i].normal.Normalized().Dot(forward) > kClipMatch) {
        // The comparison uses a unit normal, but d is made from the normal as stored: both parts
        // of the plane must have the same scale.
        const Vector3 normal = set.planes[i].normal;
        set.planes[i].d = normal.Dot(eye + forward * farDistance);
      }
    return set;
  }
  // A point midway between near and far, used to turn the four side planes outward.
  const Vector3 inside = eye + forward * ((camera.nearDistance + farDistance) / 2);
  PlaneSet set;
  set.Add(Plane{-forward, -forward.Dot(eye + forward * camera.nearDistance)});
  set.Add(Plane{forward, forward.Dot(eye + forward * farDistance)});
  const Vector3 c00 = CameraCorner(camera, 1, -1, -1), c10 = CameraCorner(camera, 1, 1, -1);
  const Vector3 c11 = CameraCorner(camera, 1, 1, 1), c01 = CameraCorner(camera, 1, -1, 1);
  set.Add(OutwardPlane(eye, c00, c01, inside));
  set.Add(OutwardPlane(eye, c10, c11, inside));
  set.Add(OutwardPlane(eye, c00, c10, inside));
  set.Add(OutwardPlane(eye, c01, c11, inside));
  return set;
}

// The distance may differ by more than the normals, because it carries world-sized numbers while
// the components of a unit normal stay within -1 to 1.
bool SamePlane(const Plane& a, const Plane& b) {
  return std::fabs(a.normal.x - b.normal.x) <= kNormalTolerance &&
         std::fabs(a.normal.y - b.normal.y) <= kNormalTolerance &&
         std::fabs(a.normal.z - b.normal.z) <= kNormalTolerance &&
         std::fabs(a.d - b.d) <= kDistanceTolerance;
}

// Holds light-space points relative to the camera; the count is 8 for a perspective camera and 5
// otherwise.
struct CornerSet {
  uint32_t count = 0;
  std::array<Vector3, 8> points{};
};

// Light-space corners, pushed out from their centre and snapped.
CornerSet CascadeCorners(const CascadeData& data, const PipelineCamera& camera, float distance) {
  CornerSet set;
  std::array<Vector3, 8> world{};
  // The volume starts at the near plane and not at the previous split, so a farther cascade covers
  // the nearer ones too. GetShadowMask builds on this nesting.
  set.count = CameraVolumeCorners(camera, distance, world);
  Vector3 centre;
  for (uint32_t i = 0; i < set.count; ++i) {
    set.points[i] = ToLight(data.basis, world[i]);
    centre += set.points[i];
  }
  centre = centre * (1.0f / static_cast<float>(set.count));
  for (uint32_t i = 0; i < set.count; ++i) {
    Vector3& p = set.points[i];
    const Vector3 offset = p - centre;
    // A corner exactly at the centre has no direction to be pushed in, and normalising it would
    // divide by zero.
    if (offset.SquaredSize() > 0) p += offset.Normalized() * kSnap;
    // Rounds to a grid of half a unit: 3.3 / 0.5 = 6.6 becomes 7 and so 3.5. Small turns of the
    // camera then often leave the box as it was, where unrounded corners would change it a little
    // every frame.
    p = {std::nearbyint(p.x / kSnap) * kSnap, std::nearbyint(p.y / kSnap) * kSnap,
         std::nearbyint(p.z / kSnap) * kSnap};
  }
  return set;
}

void BuildCascadeBox(CascadeData& data, Cascade& cascade, CornerSet corners, float overallMin,
                     float extent) {
  // The corners come in by value because their depth is changed below; the caller's set stays as
  // it was.
  const float cascadeMin = cascade.minDepth;
  Box3 box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (uint32_t i = 0; i < corners.count; ++i) {
    Vector3& p = corners.points[i];
    // Moves the deeper corners to overallMin + extent, the same depth in each cascade. With
    // overallMin -40, cascadeMin -10 and extent 300 the new z is -10 + (300 - 30) = 260. Corners
    // within 0.1 of the cascade's own minimum stay, so the box keeps its near side.
    if (p.z - cascadeMin > kDeeperThan) p.z = cascadeMin + (extent - (cascadeMin - overallMin));
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  // The lower limit of 1 keeps the divisions by width and height in SunResolveBlock finite.
  cascade.width = std::max(box.max.x - box.min.x, 1.0f);
  cascade.height = std::max(box.max.y - box.min.y, 1.0f);
  cascade.depth = std::max(box.max.z - box.min.z, data.shadowDistance);
  // The far sides are rebuilt from the sizes just limited, so that bounds, sizes and planes
  // describe one and the same box.
  box.max.x = box.min.x + cascade.width;
  box.max.y = box.min.y + cascade.height;
  box.max.z = box.min.z + cascade.depth;
  cascade.bounds = box;
  const Vector3 eye = data.camera.position;
  cascade.planes = PlaneSet{};
  // Sides along the light axis, then the face nearest the sun and the far cap.
  cascade.planes.Add(LightPlaneToWorld(data.basis, {-1, 0, 0}, -box.min.x, eye));
  cascade.planes.Add(LightPlaneToWorld(data.basis, {0, -1, 0}, -box.min.y, eye));
  cascade.planes.Add(LightPlaneToWorld(data.basis, {1, 0, 0}, box.max.x, eye));
  cascade.planes.Add(LightPlaneToWorld(data.basis, {0, 1, 0}, box.max.y, eye));
  cascade.planes.Add(LightPlaneToWorld(data.basis, {0, 0, -1}, -box.min.z, eye));
  cascade.planes.Add(LightPlaneToWorld(data.basis, {0, 0, 1}, box.max.z, eye));
  const Vector3 face{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, box.max.z};
  cascade.origin = FromLight(data.basis, face) + eye;
}

void MarkSharedPlanes(CascadeData& data) {
  // A mask of 0 means nothing is shared, which is also the result when the cascades differ in
  // their number of planes.
  data.sharedMask = 0;
  const uint32_t planes = data.cascades[0].planes.count;
  for (uint32_t c = 1; c < data.count; ++c)
    if (data.cascades[c].planes.count != planes) return;
  if (planes == 0) return;
  for (uint32_t l = 0; l + 1 < planes; ++l)
    for (uint32_t c = 1; c < data.count; ++c)
      if (SamePlane(data.cascades[c].planes.planes[l], data.cascades[c - 1].planes.planes[l]))
        data.sharedMask |= 1u << l;
  // The last plane is marked without a comparison. With six planes that is bit 5; for a single
  // cascade, which has no neighbour to compare with, the whole mask is 32.
  data.sharedMask |= 1u << (planes - 1);
}

void ApplyClipPlane(CascadeData& data, const Plane& clip) {
  // A normal this close to zero stands for no clip plane.
  if (std::fabs(clip.normal.x) + std::fabs(clip.normal.y) + std::fabs(clip.normal.z) <= 0.1f)
    return;
  // Needs at least one cascade, which SetupCascades has made sure of. It must also run after
  // MarkSharedPlanes, because the mask decides whether the other cascades are changed too.
  Cascade& last = data.cascades[data.count - 1];
  for (uint32_t l = 0; l < last.planes.count; ++l) {
    if (last.planes.planes[l].normal.Dot(clip.normal) <= kClipMatch) continue;
    // The first plane facing nearly the same way is replaced. If it is a shared one, the other
    // cascades take the new plane as well, so that they go on agreeing with the last cascade, the
    // one GetShadowMask tests shared planes on.
    last.planes.planes[l] = clip;
    if ((data.sharedMask & (1u << l)) != 0)
      for (uint32_t c = 0; c + 1 < data.count; ++c)
        if (l < data.cascades[c].planes.count) data.cascades[c].planes.planes[l] = clip;
    return;
  }
}

uint32_t RainBit(const CascadeData& data, const Box3& box) {
  if (data.rainValue <= 0) return 0;
  const Vector3 centre = (box.min + box.max) * 0.5f;
  const Vector3 half = (box.max - box.min) * 0.5f;
  const Vector3 fall = data.rainFall.Normalized();
  Vector3 across = centre - data.camera.position;
  // Takes out the part along the fall, leaving the distance at right angles to it; how far a box
  // is above or below the camera does not count here.
  across -= fall * across.Dot(fall);
  // A box centred on the camera's own line of fall has no sideways direction, so the distance test
  // is left out for it.
  if (across.SquaredSize() > 0) {
    across = across.Normalized();
    // Half the box's size along the sideways direction. A centre 230 away with a reach of 20
    // leaves 210 and is dropped; with a reach of 40 it leaves 190 and is kept.
    const float reach =
        std::fabs(across.x) * half.x + std::fabs(across.y) * half.y + std::fabs(across.z) * half.z;
    if ((centre - data.camera.position).Dot(across) - reach > kRainReach) return 0;
  }
  // An object above the view can keep rain off ground that is visible, so the box is stretched
  // along the fall before it is tested. For a fall of (0, -1, 0) the minimum y drops by 200 and
  // the maximum stays.
  Box3 swept = box;
  const Vector3 sweep = fall * kRainReach;
  swept.min = {std::min(box.min.x, box.min.x + sweep.x), std::min(box.min.y, box.min.y + sweep.y),
               std::min(box.min.z, box.min.z + sweep.z)};
  swept.max = {std::max(box.max.x, box.max.x + sweep.x), std::max(box.max.y, box.max.y + sweep.y),
               std::max(box.max.z, box.max.z + sweep.z)};
  const uint32_t planes = std::min<uint32_t>(data.receivers.count, 6);
  for (uint32_t i = 0; i < planes; ++i)
    if (Outside(data.receivers.planes[i], swept)) return 0;
  return kRainMaskBit;
}

}  // namespace

// The camera's view volume from its near plane to the distance, relative
// to the camera: eight corners, or for other projections the eye and the
// four far corners.
uint32_t CameraVolumeCorners(const PipelineCamera& camera, float distance,
                             std::array<Vector3, 8>& corners) {
  uint32_t count = 0;
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  if (camera.projectionType == PipelineCamera::kPerspective) {
    for (const auto& s : signs)
      corners[count++] = CameraCorner(camera, camera.nearDistance, s[0], s[1]);
  } else {
    // The eye is the zero vector, as the corners are relative to the camera.
    corners[count++] = Vector3{};
  }
  for (const auto& s : signs) corners[count++] = CameraCorner(camera, distance, s[0], s[1]);
  return count;
}

Vector3 QuantiseSunDirection(const Vector3& direction) {
  // Rounding can leave a unit vector's y slightly beyond 1, for which asin has no result.
  const float y = std::clamp(direction.y, -1.0f, 1.0f);
  // Cuts the elevation to steps of 1/48 degree and the azimuth to 1/96: an azimuth of 30.007 gives
  // 2880.672, cut to 2880, and so 30 degrees. A slowly moving sun then turns the light basis in
  // small steps instead of every frame.
  const float elevation = std::trunc(std::asin(y) * kDegrees * 48) / 48;
  const float azimuth =
      std::trunc(std::atan2(direction.z, direction.x) * kDegrees * 2 * 48) / 48 / 2;
  const float el = elevation / kDegrees;
  const float az = azimuth / kDegrees;
  return {std::cos(az) * std::cos(el), std::sin(el), std::sin(az) * std::cos(el)};
}

std::array<Vector3, 3> LightBasis(const Vector3& direction, const Vector3& reference) {
  std::array<Vector3, 3> rows;
  // The double cross product gives the reference without its part along the direction, turned
  // around. For direction (1, 0, 0) and reference (0, 1, 0) row 1 is (0, -1, 0), row 0 is (0, 0,
  // 1) and row 2 is (-1, 0, 0).
  rows[1] = direction.Cross(direction.Cross(reference)).Normalized();
  rows[0] = rows[1].Cross(direction).Normalized();
  rows[2] = -direction;
  return rows;
}

std::array<float, CascadeData::kMaxCascades + 1> CascadeSplits(uint32_t count, float nearDistance,
                                                               float farDistance,
                                                               uint32_t mapSize) {
  std::array<float, CascadeData::kMaxCascades + 1> splits{};
  const uint32_t n = std::min<uint32_t>(count, CascadeData::kMaxCascades);
  if (n == 0) return splits;
  splits[0] = nearDistance;
  // Before the shift each split lies four times as far from the near plane as the one before.
  // Three cascades from 0 to 250 divide by 64 and give 250 * 4 / 64 = 15.625, then 62.5, then 250.
  const float whole = std::pow(kSplitFactor, static_cast<float>(2 * n));
  for (uint32_t i = 1; i < n; ++i)
    splits[i] = nearDistance + (farDistance - nearDistance) *
                                   std::pow(kSplitFactor, static_cast<float>(2 * i)) / whole;
  splits[n] = farDistance;
  if (n < 2) return splits;
  // A larger map lets the first split lie farther out. A map of 1024 gives b = 1 and limits of 3
  // and 11, so a first split of 15.625 is shifted by -4.625 to 11 and the second from 62.5 to
  // 57.875. A map below 1024 counts as b = 0.
  const float b = static_cast<float>(std::max(0, static_cast<int32_t>(mapSize / 512) - 1));
  const float upper = 3 * b + 8;
  const float lower = 0.5f * b + 2.5f;
  float shift = 0;
  if (splits[1] > upper)
    shift = upper - splits[1];
  else if (splits[1] < lower)
    shift = lower - splits[1];
  // The inner splits move together by the same amount; the near and far ends stay where they are.
  for (uint32_t i = 1; i < n; ++i) splits[i] += shift;
  return splits;
}

void SetupCascades(CascadeData& data, const CascadeSetup& setup, const PipelineCamera& camera,
                   const PlaneSet& shadowPlanes, float& depthExtent) {
  // Cleared before the early returns: with a count of 0, GetShadowMask answers 0 and
  // RenderShadowPass just clears the mask.
  data.count = 0;
  data.viewMask = 0;
  if (setup.aspect <= 0) return;
  data.camera = camera;
  data.shadowDistance = setup.shadowDistance;
  const uint32_t n = std::min<uint32_t>(setup.cascadeCount, CascadeData::kMaxCascades);
  if (n == 0) return;

  data.sunDirection = QuantiseSunDirection(setup.sunDirection);
  data.basis = LightBasis(data.sunDirection, {0, 1, 0});
  data.splits = CascadeSplits(n, camera.nearDistance, setup.shadowDistance, setup.mapSize);
  data.count = n;
  // The receivers end at the last split, as nothing beyond it is given a sun shadow.
  data.receivers = ReceiverPlanes(camera, data.splits[n], shadowPlanes);
  // A caster outside a plane that faces the sun may still shade the view;
  // outside one of the others it cannot.
  data.sunFacingMask = 0;
  for (uint32_t i = 0; i < data.receivers.count; ++i)
    if (data.receivers.planes[i].normal.Dot(setup.sunDirection) > 0) data.sunFacingMask |= 1u << i;
  // The remaining planes are the ones GetShadowMask may use to reject a box at once.
  data.complementMask = ((1u << data.receivers.count) - 1) & ~data.sunFacingMask;

  std::array<CornerSet, CascadeData::kMaxCascades> corners;
  float overallMin = INFINITY;
  float overallMax = -INFINITY;
  // This loop has to finish for all cascades before a box is built, because each box needs the
  // smallest depth overall and the common extent.
  for (uint32_t c = 0; c < n; ++c) {
    corners[c] = CascadeCorners(data, camera, data.splits[c + 1]);
    float low = INFINITY;
    for (uint32_t i = 0; i < corners[c].count; ++i) {
      low = std::min(low, corners[c].points[i].z);
      overallMax = std::max(overallMax, corners[c].points[i].z);
    }
    // Starting from a fresh cascade drops the planes and the drawn flag of the previous view.
    data.cascades[c] = Cascade{};
    data.cascades[c].minDepth = low;
    overallMin = std::min(overallMin, low);
  }
  // Works in both directions: the caller passes the extra reach and gets back the whole extent.
  // Corners from -40 to 60 and a reach of 250 give 350.
  depthExtent = (overallMax - overallMin) + depthExtent;
  data.depthExtent = depthExtent;
  for (uint32_t c = 0; c < n; ++c)
    BuildCascadeBox(data, data.cascades[c], corners[c], overallMin, depthExtent);
  MarkSharedPlanes(data);
  if (setup.clipPlane != nullptr) ApplyClipPlane(data, *setup.clipPlane);
}

uint32_t GetShadowMask(const CascadeData& data, const Box3& box) {
  if (data.count == 0) return 0;
  // The rain bit is worked out on its own and survives each return below, so an item may be drawn
  // for the rain mask while casting no sun shadow.
  uint32_t bits = RainBit(data, box);
  for (uint32_t i = 0; i < data.receivers.count; ++i)
    if ((data.complementMask & (1u << i)) != 0 && Outside(data.receivers.planes[i], box))
      return bits;
  uint32_t excluded = 0;
  const Cascade& last = data.cascades[data.count - 1];
  for (uint32_t l = 0; l < last.planes.count; ++l)
    if ((data.sharedMask & (1u << l)) != 0 && Outside(last.planes.planes[l], box)) return bits;
  // Runs from the last and widest cascade to the first, so with three cascades the last has bit 1,
  // the middle bit 2 and the first bit 4. NextCascadeRange counts on the same numbering.
  uint32_t bit = 1;
  for (uint32_t c = data.count; c-- > 0; bit <<= 1) {
    const PlaneSet& planes = data.cascades[c].planes;
    uint32_t left = 0;
    // The last plane is the far cap every cascade shares.
    for (uint32_t l = 0; l + 1 < planes.count; ++l) {
      // Shared planes were tested once above on the last cascade and need no second test here.
      if (data.sharedMask != 0 && (data.sharedMask & (1u << l)) != 0) continue;
      // A box that misses this cascade is taken to miss the narrower ones still to come, so the
      // search ends.
      if (Outside(planes.planes[l], box)) return bits & ~excluded;
      if (FarthestDistance(planes.planes[l], box) > 0) ++left;
    }
    bits |= bit;
    // No plane cuts the box, so it lies wholly in this cascade and the next wider one need not
    // draw it. With three cascades, a box wholly inside the middle one that reaches into the first
    // collects 1 + 2 + 4, loses 1 and ends with 6; one wholly inside the first ends with 4.
    if (left == 0 && bit > 1) excluded |= bit >> 1;
  }
  return bits & ~excluded;
}

bool NextCascadeRange(const MeshItemSet& list, uint32_t cascade, uint32_t count, uint32_t viewMask,
                      uint32_t& cursor, uint32_t& end) {
  // A true result means there may be another run: the caller sets the cursor to the end it was
  // given and calls again. A cascade number beyond the count has no bit and so takes the empty
  // branch.
  const uint32_t maskBit = cascade < count ? 1u << (count - 1 - cascade) : 0;
  if ((viewMask & maskBit) == 0) {
    cursor = end = 0;
    return false;
  }
  // With one cascade there is nothing to separate, so the whole list is the range.
  if (count < 2) {
    cursor = 0;
    end = list.Count();
    return false;
  }
  // The cascade bits sit in the item's key from bit 27 up. With three cascades the first has mask
  // bit 4 and so key bit 29.
  const uint32_t keyBit = maskBit << 27;
  const MeshItem* const items = list.Data();
  // True when no higher bit is in use: with viewMask 3 and three cascades, the middle one compares
  // width 2 with 3 - 1. The binary search below needs the list to be sorted already.
  if (std::bit_width(viewMask) == count - cascade) {
    // The highest cascade bit leads the descending list: a prefix.
    const MeshItem* const last = std::partition_point(
        items, items + list.Count(),
        [&](const MeshItem& item) { return (static_cast<uint32_t>(item.key) & keyBit) != 0; });
    cursor = 0;
    end = static_cast<uint32_t>(last - items);
    return false;
  }
  // A lower bit can come in several runs. For cascade bits 3, 3, 2, 1, 1 in list order, the last
  // cascade gets items 0 to 1, then 3 to 4, and then an empty range with the result false.
  uint32_t at = cursor;
  while (at < list.Count() && (static_cast<uint32_t>(items[at].key) & keyBit) == 0) ++at;
  uint32_t stop = at;
  while (stop < list.Count() && (static_cast<uint32_t>(items[stop].key) & keyBit) != 0) ++stop;
  cursor = at;
  end = stop;
  return stop > at;
}

void ClearShadowMask(PassContext& context) {
  if (context.targets.shadowMask == nullptr) return;
  const BoundTarget target(context.renderer, context.targets.shadowMask);
  // All bits set means fully lit, so passes that read the mask find no shadow.
  context.renderer.Clear(context.renderContext, kClearColour, nullptr, 0xFFFFFFFFu, 1.0f, 0);
}

void RenderShadowPass(PassContext& context, CascadeData& data, const ShadowPassInput& input) {
  const ProfilerScope scope("PIP_RenderShadows", "zrn::DefaultPipeline::RenderShadowPass");
  const bool runs = data.count > 0 && input.cascadeList != nullptr && !input.cascadeList->Empty() &&
                    input.sunCastsShadows && input.shadowsDrawn;
  if (!runs) {
    ClearShadowMask(context);
  } else {
    // NextCascadeRange reads the keys directly, so the sort must be done before it; the wait
    // inside DrawItemList would come too late.
    input.cascadeList->WaitSorted();
    RenderState& state = context.renderer.State();
    // Only depth is wanted in the maps, so colour writes are off until the cascades are done.
    state.SetValue(kValueWriteMask0, 0);
    for (uint32_t c = 0; c < data.count; ++c) {
      Cascade& cascade = data.cascades[c];
      cascade.drawn = false;
      RenderTarget* const map = input.maps[c];
      if (map == nullptr) continue;
      const BoundTarget bound(context.renderer, map);
      uint32_t cursor = 0;
      uint32_t end = 0;
      bool more = true;
      bool pushed = false;
      while (more) {
        more = NextCascadeRange(*input.cascadeList, c, data.count, data.viewMask, cursor, end);
        if (end <= cursor) break;
        if (!pushed) {
          PassView view;
          view.position = cascade.origin;
          view.orientation.SetColumn(0, data.basis[0]);
          view.orientation.SetColumn(1, data.basis[1]);
          view.orientation.SetColumn(2, data.basis[2]);
          view.orthographic = true;
          view.width = cascade.width;
          view.height = cascade.height;
          view.farDistance = cascade.depth;
          pushed = context.materials.PushViewport(view);
          // If the second push fails, the first is undone, so the pops after the loop stay matched
          // with the pushes.
          if (pushed && !context.materials.PushView(view)) {
            context.materials.PopViewport();
            pushed = false;
          }
          context.renderer.Clear(context.renderContext, kClearDepth, nullptr, 0, 1.0f, 0);
          cascade.drawn = true;
        }
        const OriginAt origin(context.materials, cascade.origin);
        // Limits DrawItemList to the run just found; the rest of the list belongs to other
        // cascades.
        context.draw.first = cursor;
        context.draw.end = end;
        DrawItemList(context.draw, DrawVariant::kGeneric, kPassDepthOnly, *input.cascadeList,
                     nullptr);
        cursor = end;
      }
      // The same draw context serves other lists, which must find the full range again.
      context.draw.first = 0;
      context.draw.end = UINT32_MAX;
      if (pushed) {
        context.materials.PopView();
        context.materials.PopViewport();
      }
      // An empty cascade still reads as lit.
      if (!cascade.drawn)
        context.renderer.Clear(context.renderContext, kClearDepth, nullptr, 0, 1.0f, 0);
      map->GetResolvedDepthTexture();
    }
    // Must come before the resolve, which writes the colour of the mask; with writes still off the
    // strip would leave nothing behind.
    state.SetValue(kValueWriteMask0, 15);
    // The target stays bound just for this block, so the Resolve at the end runs after it is
    // released.
    if (context.targets.shadowMask != nullptr) {
      const BoundTarget target(context.renderer, context.targets.shadowMask);
      ResolveSunShadows(context, data, input);
    }
  }
  if (context.targets.shadowMask != nullptr) context.targets.shadowMask->Resolve();
}

SunResolveConstants SunResolveBlock(const CascadeData& data, const ShadowPassInput& input,
                                    float screenWidth, float screenHeight, float viewFar) {
  SunResolveConstants block;
  for (uint32_t c = 0; c < data.count; ++c) block.drawn[c] = data.cascades[c].drawn ? 1.0f : 0.0f;
  block.sunDirection = {-data.sunDirection.x, -data.sunDirection.y, -data.sunDirection.z, 0};
  // A map size of 0 gives a texel size of 0 instead of a division by zero.
  const float texel = input.mapSize != 0 ? 1.0f / static_cast<float>(input.mapSize) : 0;
  constexpr float kRotationSize = 32;
  // The last two values are how often a 32-texel tile repeats over the screen: a width of 1920
  // gives 60, one texel to a pixel.
  block.texel = {texel, texel / 2, screenWidth / kRotationSize, screenHeight / kRotationSize};
  const float span = viewFar - data.camera.nearDistance;
  const float m = span != 0 ? data.shadowDistance / span : 0;
  // Describes a straight fade over the last quarter of the shadow distance, as depth * x + y. With
  // a span of 1000 and a distance of 250, m is 0.25, ramp -0.0625, x -16 and y 4: depth 0.1875
  // gives 1 and depth 0.25 gives 0.
  const float ramp = 0.75f * m - m;
  block.fade = {ramp != 0 ? 1 / ramp : 0, ramp != 0 ? -m / ramp : 0, m, 0};
  std::copy(input.viewValues.begin(), input.viewValues.end(), block.viewValues.begin());
  const float firstWidth = data.count > 0 ? data.cascades[0].width : 1;
  for (uint32_t c = 0; c < data.count; ++c)
    block.scales[c] = c == 0 ? 1 : data.cascades[c].width / firstWidth;
  block.screen = {screenWidth, screenHeight, screenWidth != 0 ? 1 / screenWidth : 0,
                  screenHeight != 0 ? 1 / screenHeight : 0};
  const Cascade* previous = nullptr;
  for (uint32_t c = 0; c < data.count; ++c) {
    const Cascade& cascade = data.cascades[c];
    SunResolveConstants::PerCascade& out = block.cascades[c];
    // Light space to the cascade box's texture space (x, y in 0 ... 1,
    // depth over the box).
    const Box3& b = cascade.bounds;
    const float sx = 1 / cascade.width, sy = 1 / cascade.height, sz = 1 / cascade.depth;
    for (int row = 0; row < 3; ++row) {
      // The y row is turned over, because texture rows count downward. For a minimum y of -10 and
      // a height of 20, y = 10 gives -0.5 + 0.5 = 0 and y = -10 gives 0.5 + 0.5 = 1.
      const float scale = row == 0 ? sx : row == 1 ? -sy : sz;
      const Vector3 axis = data.basis[row] * scale;
      out.shadowMatrix[row * 4 + 0] = axis.x;
      out.shadowMatrix[row * 4 + 1] = axis.y;
      out.shadowMatrix[row * 4 + 2] = axis.z;
    }
    out.shadowMatrix[3] = -b.min.x * sx;
    out.shadowMatrix[7] = 1 + b.min.y * sy;
    out.shadowMatrix[11] = -b.min.z * sz;
    out.shadowMatrix[15] = 1;
    if (previous != nullptr) {
      const Box3& p = previous->bounds;
      out.previousCentre = {((p.min.x + p.max.x) / 2 - b.min.x) * sx,
                            ((p.min.y + p.max.y) / 2 - b.min.y) * sy,
                            ((p.min.z + p.max.z) / 2 - b.min.z) * sz, 0};
      out.previousHalfSize = {(p.max.x - p.min.x) / 2 * sx, (p.max.y - p.min.y) / 2 * sy,
                              (p.max.z - p.min.z) / 2 * sz, 0};
    }
    const Vector3 relative = data.camera.position - cascade.origin;
    out.eye = {relative.x, relative.y, relative.z, cascade.depth != 0 ? 1 / cascade.depth : 0};
    const float splitSpan = data.splits[data.count] - data.camera.nearDistance;
    out.range = {splitSpan != 0 ? (data.splits[c + 1] - data.camera.nearDistance) / splitSpan : 0,
                 cascade.drawn ? 1.0f : 0.0f, texel, cascade.depth * (1.0f / 65536)};
    // Cascades that drew nothing are passed over, so the next one is related to the last that has
    // something in its map.
    if (cascade.drawn) previous = &cascade;
  }
  return block;
}

void ResolveSunShadows(PassContext& context, const CascadeData& data,
                       const ShadowPassInput& input) {
  IRenderer& renderer = context.renderer;
  for (uint32_t c = 0; c < data.count; ++c) {
    if (input.maps[c] == nullptr) continue;
    // Cascade maps take the slots from 0 up, and scene depth and the rotations follow in 5 and 6.
    // The number of cascades must therefore stay at five or fewer.
    renderer.SetTexture(context.renderContext, c, input.maps[c]->GetResolvedDepthTexture(), 0);
    // Point sampling gives the shader depths as they were stored; a mix of neighbouring depths
    // would be no surface's depth.
    renderer.SetSamplerFilter(context.renderContext, c, FilterPoint);
  }
  if (context.targets.sceneDepth != nullptr) {
    const uint32_t unresolved = context.targets.sceneDepth->SampleCount() > 1 ? 1 : 0;
    renderer.SetTexture(context.renderContext, 5, context.targets.sceneDepth, unresolved);
  }
  renderer.SetTexture(context.renderContext, 6, input.rotation, 0);
  // The size comes from the target bound at this moment, so the caller has to bind the shadow mask
  // first.
  const RenderTarget* const target = renderer.GetRenderTarget(0);
  const float width = target != nullptr ? static_cast<float>(target->Width()) : 0;
  const float height = target != nullptr ? static_cast<float>(target->Height()) : 0;
  const SunResolveConstants block =
      SunResolveBlock(data, input, width, height, data.camera.farDistance);
  uint8_t* const constants = renderer.ConstantBuffers().Lock(1, sizeof block, 0, 1);
  if (constants != nullptr) {
    std::memcpy(constants, &block, sizeof block);
    renderer.ConstantBuffers().Unlock(nullptr);
  }
  // A strip over the viewport: clip position and the ray to the far plane.
  struct Corner {
    float x, y, z, w;
    float rayX, rayY, rayZ;
  };
  const PipelineCamera& camera = data.camera;
  // A far distance of 0 would shrink the rays to nothing; with 1 they keep their direction.
  const float far = camera.farDistance != 0 ? camera.farDistance : 1;
  // Upper left, lower left, upper right, lower right: the order in which a strip makes two
  // triangles from four corners.
  const float signs[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  Corner corners[4];
  for (int i = 0; i < 4; ++i) {
    // The rays start at the camera and end on the far plane, so a ray blended across the screen
    // and scaled by depth over far distance gives a point relative to the camera.
    const Vector3 ray = CameraCorner(camera, far, signs[i][0], signs[i][1]);
    corners[i] = Corner{signs[i][0], signs[i][1], 0, 1, ray.x, ray.y, ray.z};
  }
  BindResolveShaders(context, ShadowResolve::kSun, std::max<uint32_t>(data.count, 1));
  renderer.DrawUserPrimitives(context.renderContext, kTriangleStrip, 2, corners, sizeof(Corner));
}

// Each texel holds a 2 by 2 rotation as cos, sin, -sin, cos, one value to a byte. Rows start
// rowBytes apart, which must be at least 32 * 4 = 128 and may be more.
void FillShadowRotTexels(uint8_t* texels, uint32_t rowBytes) {
  const auto map = [](float v) {
    // Moves -1 ... 1 to 0 ... 255 and cuts the fraction: -1 gives 0, 0 gives 127 and 1 gives 255.
    // The clamp keeps the cast within a byte.
    return static_cast<uint8_t>(std::clamp((v + 1) * 127.5f, 0.0f, 255.0f));
  };
  for (uint32_t i = 0; i < 32; ++i) {
    uint8_t* row = texels + size_t{i} * rowBytes;
    for (uint32_t j = 0; j < 32; ++j) {
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      // The angle is a whole number of radians, so neighbouring texels turn by very different
      // amounts. Row 0 starts with angle 0, and its second texel has 1.3 + 2.7 + 1.1 = 5.1, cut to
      // 5.
      const float a =
          std::trunc(((fi + fj) * 1.3f + (fj * 2.7f + fi * 4.1f)) + fj * 1.1f + fi * 1.5f);
      row[4 * j + 0] = map(std::cos(a));
      row[4 * j + 1] = map(std::sin(a));
      row[4 * j + 2] = map(-std::sin(a));
      row[4 * j + 3] = map(std::cos(a));
    }
  }
}

// The size of 32 has to match the loops in FillShadowRotTexels and kRotationSize in
// SunResolveBlock.
ShadowRotTexture::ShadowRotTexture(TextureDevice& renderer)
    : ProceduralTexture(renderer, 32, 32, 1, kFormatA8R8G8B8, false, false,
                        ResourceName::FromName("ShadowRotTexture")) {}

}  // namespace zrn
