// How well a target can be seen from a point: the terrain (and the ground
// clutter for eyes) along the line, the objects of the object grid near
// it and, for eyes, the smoke cloudlets of the World.

#include "landscape/visibility.h"

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "landscape/cell_band.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/line_collision.h"
#include "landscape/terrain_cell_walk.h"
#include "landscape/terrain_grid.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace {

// Below this terrain grid of the view settings the ground clutter is seen.
constexpr float kClutterTerrainGrid = 49.0f;
// A clutter factor below this hides the target.
constexpr float kClutterFactorFloor = 0.05f;
// The object pass ends once this little is left.
constexpr float kObjectFloor = 0.025f;
// The sum of penetration over which fire does not go through.
constexpr float kFirePenetrationLimit = 200.0f;
// View densities at or below this are opaque, whatever the length crossed.
constexpr float kViewOpaqueDensity = -9.0f;
// exp(-4.6) is about 0.01, so what would leave roughly one percent or less is cut to 0.
constexpr float kViewLimit = -4.6f;

// The terrain height over a point of the cell by its two triangles.
float CellHeight(const CellCorners& c, float fx, float fz) {
  // The diagonal runs from h10 to h01, and each branch is the plane through its three corners.
  // With h00 = 0, h10 = 2, h01 = 4 and h11 = 10, the point (0.5, 0.25) gives 0 + 1 + 1 = 2 and
  // (0.75, 0.75) gives -4 + 4.5 + 6 = 6.5. On the diagonal both branches agree.
  if (fx + fz <= 1.0f) return c.h00 + (c.h10 - c.h00) * fx + (c.h01 - c.h00) * fz;
  return c.h01 + c.h10 - c.h11 + (c.h11 - c.h01) * fx + (c.h11 - c.h10) * fz;
}

}  // namespace

// Both triangles are flat, so no point of the cell lies above its highest corner.
float CellCorners::Highest() const { return std::max(std::max(h00, h01), std::max(h10, h11)); }

float SegmentLengthBelowSurface(float length, float depthA, float depthB) {
  if (depthA >= 0.0f && depthB >= 0.0f) return length;
  if (depthA <= 0.0f && depthB <= 0.0f) return 0.0f;
  // The depths have strictly opposite signs here, so the divisor is not zero. A length of 10 with
  // depths 3 and -1 gives 10 * 3 / 4 = 7.5.
  return length * std::max(depthA, depthB) / std::fabs(depthA - depthB);
}

// Within one triangle the depth changes linearly with t, so depth / t has no peak between the ends
// of a piece; testing the ends and the diagonal crossing is enough.
float TerrainRiseAboveRay(const Vector3& start, const Vector3& direction, float entry, float exit, int x, int z,
                          float grid, const CellCorners& corners, float* inside) {
  // Cleared before the early return, so the caller reads 0 when the ray passes over the whole
  // cell.
  if (inside != nullptr) *inside = 0.0f;
  const Vector3 a = start + direction * entry;
  const Vector3 b = start + direction * exit;
  if (corners.Highest() < std::min(a.y, b.y)) return 0.0f;
  const float k = 1.0f / grid;
  const auto local = [&](const Vector3& p, float& fx, float& fz) {
    // Points on the cell border can round to slightly outside it; the clamp keeps the
    // interpolation between the corners.
    fx = std::clamp(p.x * k - static_cast<float>(x), 0.0f, 1.0f);
    fz = std::clamp(p.z * k - static_cast<float>(z), 0.0f, 1.0f);
  };
  float fxa, fza, fxb, fzb;
  local(a, fxa, fza);
  local(b, fxb, fzb);
  const float depthA = CellHeight(corners, fxa, fza) - a.y;
  const float depthB = CellHeight(corners, fxb, fzb) - b.y;
  float rise = -1e30f;
  if (entry > 0.0f) rise = std::max(rise, depthA / entry);
  if (exit > 0.0f) rise = std::max(rise, depthB / exit);
  const float sideA = fxa + fza - 1.0f;
  const float sideB = fxb + fzb - 1.0f;
  // The direction need not have unit length (directionToTarget does not), so the span of t is
  // scaled to a real length.
  const float pieceLength = (exit - entry) * direction.Size();
  if ((sideA < 0.0f) != (sideB < 0.0f) && sideA != sideB) {
    // Where the ray crosses the diagonal the two triangles meet.
    const float u = sideA / (sideA - sideB);
    // Sides of -0.25 and 0.75 give u = 0.25, a crossing one quarter of the way from entry to exit.
    const float t = entry + (exit - entry) * u;
    const Vector3 c = start + direction * t;
    const float fx = fxa + (fxb - fxa) * u;
    const float fz = fza + (fzb - fza) * u;
    const float depthC = CellHeight(corners, fx, fz) - c.y;
    if (t > 0.0f) rise = std::max(rise, depthC / t);
    if (inside != nullptr) {
      *inside = SegmentLengthBelowSurface(pieceLength * u, depthA, depthC) +
                SegmentLengthBelowSurface(pieceLength * (1.0f - u), depthC, depthB);
    }
  } else if (inside != nullptr) {
    *inside = SegmentLengthBelowSurface(pieceLength, depthA, depthB);
  }
  // The start value survives only if no tested t was positive; the result is then 0.
  return rise > -1e30f ? rise : 0.0f;
}

bool VisibilityCallback::OnComponent(const Object& object, int32_t component, const CollisionResult& record) {
  if (visibility_ <= 0.0f) return false;
  // An object without a shape gets a density under the opaque limit, so it hides the line
  // completely.
  const float density = object.GetShape() != nullptr ? object.ViewDensity(component) : -100.0f;
  if (density > kViewOpaqueDensity) {
    accumulated_ += record.SegmentLength();
    const float exponent = accumulated_ * density;
    // The cap at 1 matters for a positive density, whose exponential would otherwise add
    // visibility.
    visibility_ = exponent > kViewLimit ? std::min(1.0f, std::exp(exponent)) : 0.0f;
  } else {
    visibility_ = 0.0f;
  }
  return visibility_ > 0.0f;
}

// The mask counts in hundredths: 50 is a density of 0.5 and a layer 1 m high. The result is
// ordered h00, h01, h10, h11, which VisibleTerrainCell relies on when it raises the corners.
std::array<float, 4> Landscape::ClutterCornerDensities(int x, int z) const {
  const auto density = [&](int cx, int cz) {
    if (cx < 0 || cz < 0 || cx >= _clutterMask.Width() || cz >= _clutterMask.Height()) return 0.0f;
    return static_cast<float>(_clutterMask(cx, cz)) * 0.01f;
  };
  return {density(x, z), density(x, z + 1), density(x + 1, z), density(x + 1, z + 1)};
}

// Returns the rise over the lowered ray and, as a side effect, multiplies the clutter factor kept
// in the ray, which so builds up from cell to cell.
float Landscape::VisibleTerrainCell(float entry, float exit, int x, int z, VisibilityRay& ray) const {
  CellCorners corners;
  _scenery->CellCornerHeights(x, z, corners.h00, corners.h01, corners.h10, corners.h11);
  const float grid = _scenery->_terrainGrid;
  const float rise = TerrainRiseAboveRay(ray.start, ray.direction, entry, exit, x, z, grid, corners, nullptr);
  if (ray.clutter) {
    const std::array<float, 4> density = ClutterCornerDensities(x, z);
    CellCorners layer = corners;
    layer.h00 += kClutterLayerHeight * density[0];
    layer.h01 += kClutterLayerHeight * density[1];
    layer.h10 += kClutterLayerHeight * density[2];
    layer.h11 += kClutterLayerHeight * density[3];
    float inside = 0.0f;
    // Only the length inside is wanted here, so the returned rise is dropped. A stretch of 4 m
    // multiplies the factor by exp(-1), about 0.37.
    TerrainRiseAboveRay(ray.start, ray.directionToTarget, entry, exit, x, z, grid, layer, &inside);
    if (inside > 0.0f) ray.clutterFactor *= std::exp(-kClutterAttenuation * inside);
  }
  return rise;
}

// Returns the share of visibility that the cell's objects leave: 1 for a cell outside the grid or
// an empty one, 0 as soon as one object blocks the line.
float Landscape::VisibleObjectCell(int x, int z, const VisibilityQuery& query, IntersectionLevel kind) const {
  if (!InGrid(x, z)) return 1.0f;
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  if (list == nullptr || list->Empty()) return 1.0f;
  float product = 1.0f;
  for (size_t i = 0; i < list->Size(); ++i) {
    const Object& object = *list->At(i);
    if (object.GetShape() == nullptr || !ObjectTestsLevel(object, kind)) continue;
    if (&object == query.viewer || &object == query.target) continue;
    if (object.GetObjectKind() == ObjectKind::Effect) continue;
    const ObjectVisualState& state = object.GetVisualStateAt(query.time);
    // The geometry lies within the object's radius of its position: one
    // farther from the line than that is not crossed.
    const Vector3& at = state.Position();
    // The clamp finds the nearest point of the segment rather than of the endless line, so an
    // object beyond either end is measured from that end.
    const float t = std::clamp((at - query.from).Dot(query.direction), 0.0f, query.length);
    const float reach = object.CollisionRadius(state);
    if ((query.from + query.direction * t - at).SquaredSize() > reach * reach) continue;
    CollisionBuffer records;
    float r = 1.0f;
    if (kind == IntersectionLevel::View || kind == IntersectionLevel::Geom) {
      VisibilityCallback callback(kind, query);
      object.IntersectLine(state, records, query.from, query.to, 0.0f, kind, 0, &callback);
      r = callback.Visibility();
    } else {
      object.IntersectLine(state, records, query.from, query.to, 0.0f, kind, 0, nullptr);
      if (kind == IntersectionLevel::IFire) {
        float length = 0.0f;
        for (const CollisionResult& record : records) length += record.SegmentLength();
        if (!records.Empty()) r = std::min(1.0f, std::exp(-(object.FireDensity() * length)));
      } else {
        float sum = 0.0f;
        for (const CollisionResult& record : records) {
          const SurfaceInfo* const part = record.surface != nullptr ? record.surface->Surface() : nullptr;
          const float penetration = part != nullptr ? part->penetrationFactor : 0.0f;
          // A part without surface data, or whose factor is not positive, blocks the line whatever
          // its length.
          if (!(penetration > 0.0f)) {
            r = 0.0f;
            break;
          }
          float length = record.SegmentLength();
          // A crossing counts for at most twice the thickness: 1 m through a thickness of 0.05
          // counts as 0.1 m, and a factor of 500 then adds 50 to the sum.
          if (part->thickness > 0.0f) length = std::min(length, 2.0f * part->thickness);
          sum += length * penetration;
        }
        // Here the outcome is all or nothing: under the limit r stays 1.
        if (r > 0.0f && sum >= kFirePenetrationLimit) r = 0.0f;
      }
    }
    // Written as a negation so that a NaN counts as blocked.
    if (!(r > 0.0f)) return 0.0f;
    product *= r;
  }
  return product;
}

float Landscape::Visible(float time, const Vector3& from, const Vector3& to, float size, const Object* viewer,
                         const Object* target, IntersectionLevel kind, bool smoke) const {
  ProfilerScope scope("cLVis", "Landscape::Visible");
  const float d = (to - from).Size();
  if (d == 0.0f) return 1.0f;
  // A line that is not one hides everything.
  if (!std::isfinite(d) || !std::isfinite(size)) return 0.0f;

  // The terrain pass, along the line to the foot of the target.
  VisibilityRay ray;
  ray.start = from;
  const Vector3 lowered = to - Vector3(0.0f, size, 0.0f);
  const float loweredLength = (lowered - from).Size();
  const float factor = loweredLength > 0.0f ? 1.0f / loweredLength : 1.0f / d;
  ray.direction = loweredLength > 0.0f ? (lowered - from) * factor : (to - from) * factor;
  // The two rays differ only in y, so with a shared factor their x and z are equal and both cross
  // the same cells at the same entry and exit.
  ray.directionToTarget = (to - from) * factor;
  ray.clutter = kind == IntersectionLevel::View && WorldOrStandIn().TerrainGrid() < kClutterTerrainGrid;
  // The target's full height of twice its size, as a slope: size 1 at 100 m gives 0.02. The
  // terrain rise is a slope too, so the two compare directly.
  const float angularSize = 2.0f * size / d;
  const Scenery& scenery = *_scenery;
  TerrainCellWalk walk(from.x, from.z, ray.direction.x, ray.direction.z, scenery._terrainGrid,
                       scenery._invTerrainGrid);
  const int bound = TerrainWalkBound();
  float rise = 0.0f;
  float entry = 0.0f;
  for (int step = 0; step < bound && entry < d; ++step, walk.Step()) {
    const float exit = std::min(walk.Exit(), d);
    rise = std::max(rise, VisibleTerrainCell(entry, exit, walk.X(), walk.Z(), ray));
    if (rise >= angularSize) return 0.0f;
    entry = exit;
  }
  const float clutter = ray.clutterFactor >= kClutterFactorFloor ? ray.clutterFactor : 0.0f;
  // A rise of 0.005 against an angular size of 0.02 leaves 0.75 before the clutter.
  float visible = (1.0f - rise / angularSize) * clutter;
  if (visible < 0.001f) return visible;
  visible = std::clamp(visible, 0.0f, 1.0f);

  // The object pass, over a band of cells three wide around the line and
  // the size beyond.
  VisibilityQuery query;
  query.viewer = viewer;
  query.target = target;
  query.from = from;
  query.to = to;
  query.delta = to - from;
  query.direction = query.delta * (1.0f / d);
  query.length = d;
  query.size = size;
  query.sizeOverLength = size / d;
  query.time = time;
  const float k = scenery._invLandGrid;
  // A target larger than the grid widens the band no further than it.
  const float margin = std::rint(size * k + 1.0f);
  // Clamped while still a float, since converting an out-of-range float to int is undefined. A
  // size of 10 on a 50 m grid gives rint(1.2) = 1, the band of three cells.
  const int m = static_cast<int>(std::clamp(margin, 0.0f, static_cast<float>(scenery._landRange)));
  float objects = 1.0f;
  WalkCellBand(CellOf(from.x, k).index, CellOf(from.z, k).index, CellOf(to.x, k).index, CellOf(to.z, k).index, m,
               1.5f, scenery._landRangeMask, [&](int x, int z) {
                 objects *= VisibleObjectCell(x, z, query, kind);
                 return !(objects > kObjectFloor);
               });
  if (!(objects > kObjectFloor)) return 0.0f;

  // The smoke pass, for eyes only.
  if (kind == IntersectionLevel::View && smoke) {
    bool hidden = false;
    WorldOrStandIn().ForEachCloudlet([&](const LandscapeWorld::Cloudlet& cloudlet) {
      // The loop over the cloudlets is not left early; once hidden is set, the remaining calls
      // return at once.
      if (hidden || cloudlet.radius == 0.0f) return;
      const float opacity = std::fabs(cloudlet.opacity);
      if (opacity == 0.0f) return;
      // The delta has length d, so dividing by d * d turns the dot product into a fraction of the
      // line.
      const float along = std::clamp((cloudlet.position - from).Dot(query.delta) / (d * d), 0.0f, 1.0f);
      const float x = (from + query.delta * along - cloudlet.position).Size();
      const float radius = std::fabs(cloudlet.radius);
      if (x > radius) return;
      // Smoke is thickest at the centre and fades to nothing at the radius. At distance 1 from a
      // cloudlet of radius 4 and opacity 0.8 the factor is 1 - 0.75 * 0.8 * 0.5 = 0.7.
      visible *= 1.0f - (1.0f - x / radius) * opacity * 0.5f;
      if (visible < 0.0001f) hidden = true;
    });
    if (hidden) return 0.0f;
  }
  return objects * visible;
}
