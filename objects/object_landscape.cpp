#include "objects/object_landscape.h"

#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"

void ObjectLandscape::GroundCollision(std::vector<GroundTouch>& out, const Object& object,
                                      const ObjectVisualState& state, float above) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return;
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
    if (!(world.y < ground)) continue;
    touch.position = world;
    touch.depth = ground - world.y;
    out.push_back(touch);
  }
}
