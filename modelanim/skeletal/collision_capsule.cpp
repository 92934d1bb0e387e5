/*
 * Copies named points and component flags out of a collision model once, then writes them into a
 * target on request. Init stores both in pattern order, and Update pairs them by position with the
 * caller's index lists, so those lists must follow the same order as the patterns given to Init.
 */
#include "modelanim/skeletal/collision_capsule.h"

#include <memory>

#include "core/diagnostics.h"

bool CollisionCapsule::Init(AnimatedModelLoader& loader, const AutoArray<InternedString>& vertexPattern,
                            const AutoArray<int32_t>& componentPattern) {
  // The first successful call fixes the result: later calls ignore their patterns.
  if (initialized_) return true;
  const std::unique_ptr<AnimatedModelView> shape = loader.Load(shapeName_);
  const int32_t geometry = shape ? shape->GeometryLevel() : -1;
  if (geometry < 0) {
    WarningMessageF("No geometry level found in collision shape %s", shapeName_.CStr());
    return false;
  }
  shape->LockLevel(geometry);
  points_.Clear();
  points_.Resize(vertexPattern.Size());
  for (Vector3& point : points_) point = Vector3();
  const Vector3 shrink(kCornerShrink, kCornerShrink, kCornerShrink);
  const int32_t selections = shape->SelectionCount(geometry);
  for (int32_t selection = 0; selection < selections; ++selection) {
    if (shape->SelectionVertexCount(geometry, selection) != 1) continue;
    const InternedString& name = shape->SelectionName(geometry, selection);
    int32_t index = -1;
    // The search stops at the first match, so a name repeated in the pattern fills only its first
    // entry.
    for (int32_t i = 0; i < vertexPattern.Size() && index < 0; ++i) {
      if (vertexPattern[i] == name) index = i;
    }
    if (index < 0) {
      WarningMessageF("Unknown selection %s in collision geometry pattern.", name.CStr());
      continue;
    }
    const int32_t vertex = shape->SelectionVertex(geometry, selection, 0);
    const Vector3 point = shape->PointPosition(geometry, vertex) + shape->CentringOffset();
    points_[index] = point;
    // The box is drawn in by the shrink on each side: points at x = 0 and x = 1 give a range of
    // 0.05 to 0.95. Without any matched point the corners keep their inverted start values.
    maxCorner_.MaxComponents(point - shrink);
    minCorner_.MinComponents(point + shrink);
  }
  components_.Clear();
  components_.Reserve(componentPattern.Size(), componentPattern.Size());
  for (const int32_t id : componentPattern) components_.Add(shape->HasComponent(geometry, id));
  shape->UnlockLevel(geometry);
  initialized_ = true;
  return true;
}

void CollisionCapsule::Update(CapsuleTarget& target, const AutoArray<int32_t>& vertices,
                              const AutoArray<int32_t>& components) const {
  if (!initialized_) {
    LstF("Collision capsule %s not initialized.", shapeName_.CStr());
    return;
  }
  const int32_t pointCount = std::min(vertices.Size(), points_.Size());
  for (int32_t i = 0; i < pointCount; ++i) {
    // A negative index marks an entry the target has no vertex for. An entry the model lacked
    // still writes its zero point.
    if (vertices[i] >= 0) target.SetAnimatedVertex(vertices[i], points_[i]);
  }
  const int32_t componentCount = std::min(components.Size(), components_.Size());
  for (int32_t i = 0; i < componentCount; ++i) {
    if (components[i] >= 0) target.SetComponentEnabled(components[i], components_[i]);
  }
}
