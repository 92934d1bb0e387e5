/*
 * Converts points between model and world space, reads a model's levels, memory points and
 * selection names, and sets an object down on the terrain. The queries leave the object unchanged,
 * and those that need a model give an empty list or -1 without one. Only the placement alters the
 * object, and it notifies the object after the move.
 */
#include "objects/object_script_natives.h"

#include "core/math/matrix4.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"

namespace object_script_natives {

// The special levels the selection list walks, by resolution.
constexpr float kSelectionLevels[] = {1e15f, 1e13f, 7e15f, 2e15f, 5e15f};

}  // namespace object_script_natives

Vector3 ObjectGetGlobalPos(const Object& object, const Vector3& point) {
  return object.CopyTransform().TransformPoint(point);
}

Vector3 ObjectGetLocalPos(const Object& object, const Vector3& point) {
  const Matrix4 transform = object.CopyTransform();
  // The transpose undoes a rotation only while the axes have unit length. At scale 2 it would turn
  // a model x of 1 into 4, so a scaled transform needs the real inverse.
  if ((object.Flags() & zrn::EntityFlags::kScaledTransform) != 0) {
    Matrix4 inverse;
    inverse.SetInvertRotation(transform);
    return inverse.TransformPoint(point);
  }
  Matrix3 transposed;
  transposed.SetTransposed(transform.orientation);
  return transposed * (point - transform.position);
}

bool ObjectGetLODS(const Object& object, std::vector<const Shape*>* levels) {
  if (levels == nullptr) return false;
  levels->clear();
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return true;
  // Null levels are skipped, so an index in the list need not be the level's number: with level 1
  // absent, level 2 lands at index 1.
  for (int32_t i = 0; i < model->levelCount && i < LODShape::kMaxLevels; ++i) {
    if (const Shape* const level = model->LevelShape(i)) levels->push_back(level);
  }
  return true;
}

int32_t ObjectGetMemoryPointIndex(const Object& object, const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  const LODShape* const model = object.GetShape();
  if (model == nullptr || model->memoryLevel < 0) return -1;
  const Shape* const memory = model->LevelShape(model->memoryLevel);
  return memory != nullptr ? memory->PointIndex(name) : -1;
}

void ObjectGetSelectionList(const Object& object, std::vector<RString>& names) {
  names.clear();
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return;
  for (const float resolution : object_script_natives::kSelectionLevels) {
    const int32_t index = model->LevelByResolution(resolution);
    const Shape* const level = index >= 0 ? model->LevelShape(index) : nullptr;
    if (level == nullptr) continue;
    for (int i = 0; i < level->namedSelections.Size(); ++i) {
      names.emplace_back(level->namedSelections[i].GetName().CStr());
    }
  }
}

void ObjectPlaceOnSurface(Object& object) {
  object.ResetStateHistory();
  Matrix4 fitted = object.CopyTransform();
  object.PlaceTransformOnGround(fitted);
  // Only the height changes: the slope's tilt is not taken over.
  object.SetPositionInGrid(fitted.position);
  // The server's scene keeps no shadow copies to forget.
  object.OnPositionChanged();
}
