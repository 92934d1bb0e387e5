// Points of a model by name: a named selection of a level (most often the
// memory level) whose first vertex marks a place.

#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"

// A missing selection gives -1 silently. One that exists but is empty gives -1 too, with an error
// in the log.
int32_t Shape::PointIndex(const char* name) const {
  const int32_t found = FindNamedSel(name);
  if (found < 0) return -1;
  const Selection& points = namedSelections[found].Points();
  if (points.Size() == 0) {
    ErrF("No point in selection %s.", name);
    return -1;
  }
  // The cast keeps the result within 0 to 65535, so a real point can't be mistaken for the -1 that
  // means none.
  return static_cast<uint16_t>(points.Indices()[0]);
}

// Writes the position only when it returns true; on failure the caller's vector stays as it was.
bool LODShape::FindNamedPoint(int32_t levelIndex, const char* name, const char* alternative, Vector3& at) {
  ShapeRef* const reference = LevelRef(levelIndex);
  if (reference == nullptr) return false;
  const ShapeRefLock lock(reference);
  Shape* const level = lock.GetShape();
  if (level == nullptr) return false;
  int32_t point = level->PointIndex(name);
  // The alternative is also tried when the first name exists with an empty selection, since both
  // cases give -1.
  if (point < 0 && alternative != nullptr) point = level->PointIndex(alternative);
  if (point < 0) return false;
  // A level read on demand may have let its geometry go.
  const GeometryHold hold(level->loadSource ? level : nullptr);
  // Geometry is loaded only when it is absent, after the hold above has been taken.
  if (!level->HasData() && !level->LoadGeometry(reference)) return false;
  const VertexTableData* const data = level->Data();
  if (data == nullptr || point >= data->positions.Size()) return false;
  at = data->positions[point];
  return true;
}

Vector3 LODShape::NamedPoint(int32_t levelIndex, const char* name, const char* alternative) {
  Vector3 at;
  // A point that isn't found looks the same as one at the default position. Callers that must tell
  // them apart need FindNamedPoint.
  return FindNamedPoint(levelIndex, name, alternative, at) ? at : Vector3();
}

Vector3 LODShape::MemoryPoint(const char* name, const char* alternative) {
  if (memoryLevel <= 0) return Vector3();
  return NamedPoint(memoryLevel, name, alternative);
}

bool LODShape::HasMemoryPoint(const char* name) const {
  if (memoryLevel < 0) return false;
  ShapeRef* const reference = LevelRef(memoryLevel);
  // Nothing is loaded for this query, so false can also mean that the memory level isn't loaded
  // yet.
  if (reference == nullptr || !reference->IsLoaded()) return false;
  const Shape* const level = reference->GetShape();
  return level != nullptr && level->PointIndex(name) >= 0;
}
