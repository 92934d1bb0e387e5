/*
 * Gives the landscape interface its default contact test and ray test, both built on the virtual
 * surface queries, so an implementation that overrides those queries changes both results. The
 * first moves an object's contact points into world space and reports those under the surface. The
 * second walks a ray until it drops to the surface. Neither keeps state between calls.
 */
#include "objects/object_landscape.h"

#include <algorithm>
#include <cmath>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"

void ObjectLandscape::GroundCollision(std::vector<GroundTouch>& out, const Object& object,
                                      const ObjectVisualState& state, float above) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return;
  // Level 0 is a valid index, so only a negative landContactLevel falls back to the geometry
  // level.
  const int32_t index = shape->landContactLevel >= 0 ? shape->landContactLevel : shape->geometryLevel;
  const Shape* const level = shape->LevelShape(index);
  if (level == nullptr || !level->HasData()) return;
  const Matrix4& transform = state.Transform();
  const AutoArray<Vector3>& points = level->Data()->positions;
  for (int32_t i = 0; i < points.Size(); ++i) {
    // Faces keep their own copies of shared corners: each corner once.
    bool seen = false;
    for (int32_t j = 0; j < i && !seen; ++j) seen = points[j] == points[i];
    if (seen) continue;
    const Vector3 world = transform.TransformPoint(points[i]);
    GroundTouch touch;
    const float ground = SurfaceYWithSlope(world.x, world.z, &touch.slopeX, &touch.slopeZ, &touch.surface) + above;
    // The negated test also skips a NaN height; a point exactly on the lifted ground is no touch.
    if (!(world.y < ground)) continue;
    touch.position = world;
    touch.depth = ground - world.y;
    out.push_back(touch);
  }
}

bool ObjectLandscape::GroundHit(const Vector3& start, const Vector3& direction, float maxLength,
                                Vector3& hit) const {
  // The default walk's reach when no maximum is given.
  constexpr float kFarthestWalk = 5000.0f;
  const float size = direction.Size();
  // The negated test refuses a NaN length as well as zero, and one non-finite coordinate makes the
  // whole sum non-finite.
  if (!(size > 0.0f) || !std::isfinite(start.x + start.y + start.z)) return false;
  const Vector3 unit = direction * (1.0f / size);
  const float reach = maxLength > 0.0f ? std::min(maxLength, kFarthestWalk) : kFarthestWalk;
  float before = start.y - SurfaceY(start.x, start.z);
  // Returning here keeps before positive in the loop, so the divisor above - before is never zero.
  if (before <= 0.0f) {
    hit = start;
    return true;
  }
  float previous = 0.0f;
  while (previous < reach) {
    const float along = std::min(previous + 1.0f, reach);
    const Vector3 point = start + unit * along;
    const float above = point.y - SurfaceY(point.x, point.z);
    // With before 0.6 and above -0.2 over a one metre step, the hit lies 0.2 / 0.8 = 0.25 m back
    // from point.
    if (above <= 0.0f) {
      // The crossing between the last two samples, taken linearly.
      hit = point - unit * ((along - previous) * above / (above - before));
      hit.y = SurfaceY(hit.x, hit.z);
      return true;
    }
    before = above;
    previous = along;
  }
  return false;
}
