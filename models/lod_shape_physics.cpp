// The facts of a model the physics layer reads.

#include <algorithm>

#include "models/lod_shape.h"

namespace {

// The polygon whose record starts at offset, as an index of the level's
// faces; the faces' count when the offset is at or past the last one.
int32_t PolygonAt(const AutoArray<int32_t>& offsets, int32_t offset) {
  // The offsets must rise from face to face, as the search is binary. With offsets 0, 5 and 10,
  // offset 5 gives 1 and offset 15 gives 3, the count. An offset inside a record gives the next
  // face: 7 gives 2.
  return static_cast<int32_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
}

}  // namespace

void DescribePhysicsComponent(const ConvexComponent& from, zrn::PhysicsModelSource::Component& to) {
  // A caller may pass the same component again and again. Without this reset the points pushed
  // below would pile up behind those of the previous one.
  to = zrn::PhysicsModelSource::Component{};
  to.name = from.name.CStr();
  to.minimum = from.min;
  to.maximum = from.max;
  to.isBox = from.isBox;
  to.surface = from.material.Get();
  to.points.reserve(from.vertices.Size());
  for (int32_t i = 0; i < from.vertices.Size(); ++i) to.points.push_back(from.vertices[i]);
}

void LODShape::PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const {
  minimum = minMax[0];
  maximum = minMax[1];
}

int32_t LODShape::PhysicsComponentCount(int32_t level) const {
  // A level out of range and a level without a component list both give -1, while 0 means a list
  // that is empty.
  if (level < 0 || level >= levelCount) return -1;
  const ConvexComponents* const components = GetConvexComponents(level);
  return components != nullptr ? components->Size() : -1;
}

void LODShape::PhysicsComponent(int32_t level, int32_t index, Component& component) const {
  // A count of -1 refuses every index too, so the lookup below runs only when the level has a
  // component list.
  if (index < 0 || index >= PhysicsComponentCount(level)) {
    component = Component{};
    return;
  }
  DescribePhysicsComponent(*(*GetConvexComponents(level))[index], component);
}

int32_t LODShape::PhysicsPointCount(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  // A level whose vertex data is not in memory counts as having no points, and PhysicsPoint then
  // returns a default vector for any index.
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

void LODShape::PhysicsPolygon(int32_t level, int32_t polygon, std::vector<uint16_t>& vertices) const {
  // Cleared before the checks, so a bad level or polygon leaves an empty list and not the vertices
  // of the last call.
  vertices.clear();
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr) return;
  const AutoArray<int32_t>& offsets = shape->FaceOffsets();
  if (polygon < 0 || polygon >= offsets.Size()) return;
  const FaceData& faces = *shape->Faces();
  // The polygon number only picks an entry of the offsets. The face data itself is addressed by
  // that entry, the place where the face's record starts.
  const int16_t n = faces.VertexCountAt(offsets[polygon]);
  for (int32_t i = 0; i < n; ++i) vertices.push_back(faces.VertexAt(offsets[polygon], i));
}

int32_t LODShape::PhysicsSectionCount(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  return shape != nullptr ? shape->Sections().Size() : 0;
}

zrn::PhysicsModelSource::Section LODShape::PhysicsSection(int32_t level, int32_t section) const {
  Section result;
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr || section < 0 || section >= shape->Sections().Size()) return result;
  const ShapeSection& from = shape->Sections()[section];
  const AutoArray<int32_t>& offsets = shape->FaceOffsets();
  // A section stores record offsets, and the physics layer wants polygon numbers. With faces at 0,
  // 5, 10 and 15, a section from 5 to 15 becomes first polygon 1 and end polygon 3, so it holds
  // polygons 1 and 2.
  result.firstPolygon = PolygonAt(offsets, from.begin);
  result.endPolygon = PolygonAt(offsets, from.end);
  result.texture = from.texture.Get();
  result.surface = from.material.Get();
  return result;
}

zrn::PhysicsModelSource::SkinWeights LODShape::PhysicsSkinWeights(int32_t level, int32_t point) const {
  // The levels carry no skin weights before the skin binding fills them.
  return {};
}

Vector3 LODShape::PhysicsReferencePoint(int32_t level) const {
  const Shape* const shape = LevelShape(level);
  if (shape == nullptr) return {};
  return (shape->BoxMinimum() + shape->BoxMaximum()) * 0.5f;
}
