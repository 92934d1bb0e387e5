// The facts of a model the physics layer reads.

#include <algorithm>

#include "models/lod_shape.h"

namespace {

// The polygon whose record starts at offset, as an index of the level's
// faces; the faces' count when the offset is at or past the last one.
int32_t PolygonAt(const AutoArray<int32_t>& offsets, int32_t offset) {
  return static_cast<int32_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
}

}  // namespace

void LODShape::PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const {
  minimum = minMax[0];
  maximum = minMax[1];
}

const ConvexComponents* LODShape::PhysicsComponents(int32_t level) const {
  if (level < 0 || level >= levelCount) return nullptr;
  return GetConvexComponents(level);
}

int32_t LODShape::PhysicsPointCount(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr || !shape->HasData()) return 0;
  return shape->Data()->positions.Size();
}

Vector3 LODShape::PhysicsPoint(int32_t level, int32_t point) const {
  if (point < 0 || point >= PhysicsPointCount(level)) return {};
  return LevelShape(level)->Data()->positions[point];
}

int32_t LODShape::PhysicsPolygonCount(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  return shape != nullptr ? shape->FaceOffsets().Size() : 0;
}

void LODShape::PhysicsPolygon(int32_t level, int32_t polygon, AutoArray<uint16_t>& vertices) const {
  vertices.Resize(0);
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr) return;
  const AutoArray<int32_t>& offsets = shape->FaceOffsets();
  if (polygon < 0 || polygon >= offsets.Size()) return;
  const FaceData& faces = *shape->Faces();
  const int16_t n = faces.VertexCountAt(offsets[polygon]);
  for (int32_t i = 0; i < n; ++i) vertices.Add(faces.VertexAt(offsets[polygon], i));
}

int32_t LODShape::PhysicsSectionCount(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  return shape != nullptr ? shape->Sections().Size() : 0;
}

PhysicsModelSource::Section LODShape::PhysicsSection(int32_t level, int32_t section) const {
  Section result;
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr || section < 0 || section >= shape->Sections().Size()) return result;
  const ShapeSection& from = shape->Sections()[section];
  const AutoArray<int32_t>& offsets = shape->FaceOffsets();
  result.firstPolygon = PolygonAt(offsets, from.begin);
  result.endPolygon = PolygonAt(offsets, from.end);
  result.texture = from.texture.Get();
  result.material = from.material.Get();
  return result;
}

PhysicsModelSource::SkinWeights LODShape::PhysicsSkinWeights(int32_t level, int32_t point) const {
  // The levels carry no skin weights before the skin binding fills them.
  return {};
}

Vector3 LODShape::PhysicsReferencePoint(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr) return {};
  return (shape->BoxMinimum() + shape->BoxMaximum()) * 0.5f;
}
