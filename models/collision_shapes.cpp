// The collision shapes of a model: one shape a convex component of its
// geometry (or fire geometry) level, the roadway level's triangle mesh as
// the last, or one box for a small model without components. The shapes are
// made once per level, with the first request's layers, and kept in the
// level until it is cleared.

#include <algorithm>
#include <cfloat>
#include <memory>

#include "models/lod_shape.h"
#include "models/model_physics_link.h"
#include "src/system/engine.h"

namespace {

// The largest extent of a box whose triangles still make a roadway mesh.
constexpr float kMaxRoadwayExtent = 100.0f;
// The collision group of a roadway mesh.
constexpr int32_t kRoadwayCollisionGroup = 128;
// Meshes of more triangles than this get a bounding-volume hierarchy.
constexpr int32_t kMeshHierarchyTriangles = 20;

// A face of n corners splits into n - 2 triangles, so a quad gives 2. Faces of fewer than three
// corners give 0, which agrees with the index loop in CreateRoadwayCollisionMesh that starts at
// corner 2.
int32_t FanTriangles(int32_t vertexCount) { return vertexCount >= 3 ? vertexCount - 2 : 0; }

// The first face at or after the byte offset.
int32_t FaceAt(const AutoArray<int32_t>& offsets, int32_t offset) {
  // The binary search needs the offsets in ascending order. With offsets {0, 10, 20}, offset 10
  // gives face 1, 11 gives face 2 and 30 gives 3, one past the last face, so the result also
  // serves as an end bound.
  return static_cast<int32_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
}

// Order counts as well as content: {1, 2} and {2, 1} are different lists here.
bool SameVertices(const IndexSelection& a, const IndexSelection& b) {
  if (a.Size() != b.Size()) return false;
  for (int32_t i = 0; i < a.Size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A loaded level of the model with a non-empty component set.
bool Usable(const LODShape& model, int32_t level, const ConvexComponents* components) {
  // The test for a negative level comes first, so LevelShape is not asked for a level the model
  // has no index for.
  return level >= 0 && model.LevelShape(level) != nullptr && components != nullptr && components->Size() > 0;
}

bool FillComponentPart(ModelPhysicsLink& physics, const Shape& level, const ConvexComponent& component,
                       PhysicsGeometryPart& out, int32_t value) {
  // A component without a surface takes the default one.
  Ref<PhysicsMaterialRecord> surface = physics.SurfaceMaterial(component.texture.Get(), component.material.Get());
  // Both failure returns come before the first write to the part, so a caller's part is either
  // filled completely or left alone.
  if (!surface) return false;
  Matrix4 placement = kIdentityPlacement;
  CollisionShapePtr shape = physics.CreateComponentShape(level, component, placement);
  if (!shape) return false;
  // Only the pointer is kept, so the component has to outlive the part.
  out.name = component.name.CStr();
  out.shape = std::move(shape);
  out.transform = placement;
  out.value = 0.0f;
  out.material = std::move(surface);
  out.collisionLayer = value;
  return true;
}

}  // namespace

bool ConvexComponent::CreateCollisionShape(const Shape& level, PhysicsGeometryPart& out, int32_t value) const {
  return FillComponentPart(GetModelPhysicsLink(), level, *this, out, value);
}

// Walks the faces twice, first to count triangles and then to write their indices, with the size
// check in between. The record is written only after the shape exists, so a false return leaves it
// unchanged.
bool LODShape::CreateRoadwayCollisionMesh(PhysicsGeometryPart& record) const {
  if (!zrn::HasEngine() || roadwayLevel < 0) return false;
  const Shape* const level = LevelShape(roadwayLevel);
  if (level == nullptr || level->FaceCount() == 0 || !level->HasData()) return false;
  const FaceData& faces = *level->Faces();
  const AutoArray<int32_t>& offsets = level->FaceOffsets();
  const PolygonStore::Sections& sections = level->Sections();

  // The triangles of the sections' faces, in section order.
  int32_t triangleCount = 0;
  // This walk must visit the same faces as the index walk below: the total sizes the index array,
  // which is then filled through a bare pointer without a bounds check.
  for (int32_t s = 0; s < sections.Size(); ++s) {
    const int32_t end = FaceAt(offsets, sections[s].end);
    for (int32_t f = FaceAt(offsets, sections[s].begin); f < end; ++f) {
      triangleCount += FanTriangles(faces.VertexCountAt(offsets[f]));
    }
  }
  if (triangleCount == 0) return false;

  LevelMeshArrays arrays;
  const AutoArray<Vector3>& positions = level->Data()->positions;
  // Positions are copied in level order, three floats each, so the faces' vertex numbers can serve
  // as mesh indices unchanged.
  arrays.positions.Resize(positions.Size() * 3);
  float* coordinate = arrays.positions.Data();
  Vector3 minimum(FLT_MAX, FLT_MAX, FLT_MAX);
  Vector3 maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const Vector3& p : positions) {
    *coordinate++ = p.x;
    *coordinate++ = p.y;
    *coordinate++ = p.z;
    minimum = Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
    maximum = Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
  }
  // The bounds take in every position of the level, used by a face or not. An extent of exactly
  // 100 still passes.
  if (maximum.x - minimum.x > kMaxRoadwayExtent || maximum.y - minimum.y > kMaxRoadwayExtent ||
      maximum.z - minimum.z > kMaxRoadwayExtent) {
    return false;
  }
  arrays.boundsMinimum = minimum;
  arrays.boundsMaximum = maximum;

  ModelPhysicsLink& physics = GetModelPhysicsLink();
  arrays.indices.Resize(triangleCount * 3);
  uint16_t* index = arrays.indices.Data();
  arrays.parts.Resize(sections.Size());
  for (int32_t s = 0; s < sections.Size(); ++s) {
    LevelMeshArrays::Part& part = arrays.parts[s];
    const int32_t end = FaceAt(offsets, sections[s].end);
    for (int32_t f = FaceAt(offsets, sections[s].begin); f < end; ++f) {
      const int32_t offset = offsets[f];
      const int32_t n = faces.VertexCountAt(offset);
      const uint16_t first = faces.VertexAt(offset, 0);
      // Fans the face around its first corner: corners 4, 5, 6, 7 give the triangles 4-5-6 and
      // 4-6-7.
      for (int32_t i = 2; i < n; ++i) {
        *index++ = first;
        *index++ = faces.VertexAt(offset, i - 1);
        *index++ = faces.VertexAt(offset, i);
      }
      part.triangleCount += FanTriangles(n);
    }
    // Each section keeps its own surface material in its part; the record as a whole gets the
    // default one below.
    part.material = physics.SurfaceMaterial(sections[s].texture.Get(), sections[s].material.Get());
  }
  // 20 triangles go without a hierarchy, 21 get one.
  arrays.buildHierarchy = triangleCount > kMeshHierarchyTriangles;
  arrays.owner = this;

  CollisionShapePtr shape = physics.CreateLevelMeshShape(std::move(arrays));
  if (!shape) return false;
  record.name = name.CStr();
  record.shape = std::move(shape);
  record.transform = kIdentityPlacement;
  record.value = 0.0f;
  record.material = physics.DefaultMaterial();
  record.collisionLayer = kRoadwayCollisionGroup;
  return true;
}

PhysicsGeometryPart* LODShape::GetCollisionShapes(int32_t& outCount, int32_t collisionLayer, bool preferGeometry,
                                                  bool allowBox, int32_t& outLevel) {
  // The selection index -1 matches no named selection, so every component gets the same layer.
  return GetCollisionShapes(outCount, collisionLayer, preferGeometry, allowBox, outLevel, -1, collisionLayer);
}

// Tries the preferred level, then the other one, then the single box. Each null return leaves the
// count at 0. The returned array belongs to the level named by outLevel, so callers must not free
// it.
PhysicsGeometryPart* LODShape::GetCollisionShapes(int32_t& outCount, int32_t collisionLayer, bool preferGeometry,
                                                  bool allowBox, int32_t& outLevel, int32_t selectionIndex,
                                                  int32_t selectionLayer) {
  outCount = 0;
  if (!zrn::HasEngine()) return nullptr;
  const int32_t first = preferGeometry ? geometryLevel : fireGeometryLevel;
  const ConvexComponents* const firstSet = (preferGeometry ? geometryComponents : fireComponents).Get();
  const int32_t second = preferGeometry ? fireGeometryLevel : geometryLevel;
  const ConvexComponents* const secondSet = (preferGeometry ? fireComponents : geometryComponents).Get();

  outLevel = first;
  const ConvexComponents* components = firstSet;
  if (!Usable(*this, first, firstSet)) {
    outLevel = second;
    components = secondSet;
  }
  // Reached with the second choice when neither level has usable components. The box needs only
  // that second level's shape, not a component set.
  if (!Usable(*this, outLevel, components)) {
    Shape* const level = second >= 0 ? LevelShape(second) : nullptr;
    if (!allowBox || level == nullptr) return nullptr;
    const Vector3 extent = minMax[1] - minMax[0];
    if (extent.x > 100.0f || extent.y > 100.0f || extent.z > 100.0f) return nullptr;
    outLevel = second;
    // Shapes made earlier are handed out before anything is built, so a repeated call gives the
    // same array.
    if (level->PhysicsGeometryCount() > 0) {
      outCount = level->PhysicsGeometryCount();
      return level->PhysicsGeometries();
    }
    ModelPhysicsLink& physics = GetModelPhysicsLink();
    // Every field has its initializer: no zeroing first.
    std::unique_ptr<PhysicsGeometryPart[]> parts(new PhysicsGeometryPart[1]);
    // The box is made from half extents: a model of 4 by 2 by 6 passes 2, 1, 3.
    parts[0].shape = physics.CreateFallbackBoxShape(extent * 0.5f);
    if (!parts[0].shape) return nullptr;
    parts[0].name = name.CStr();
    parts[0].transform.SetTranslation((level->BoxMinimum() + level->BoxMaximum()) * 0.5f);
    parts[0].material = physics.DefaultMaterial();
    parts[0].collisionLayer = collisionLayer;
    level->SetPhysicsGeometries(std::move(parts), 1);
    outCount = 1;
    return level->PhysicsGeometries();
  }

  Shape* const level = LevelShape(outLevel);
  // Returning the stored array here keeps pointers from earlier calls valid, as the array is not
  // replaced.
  if (level->PhysicsGeometryCount() > 0) {
    outCount = level->PhysicsGeometryCount();
    return level->PhysicsGeometries();
  }
  const Shape* const roadway = roadwayLevel >= 0 ? LevelShape(roadwayLevel) : nullptr;
  const bool withRoadway = roadway != nullptr && roadway->FaceCount() > 0;
  // Five components and a roadway make six slots: the components take 0 to 4 and the mesh takes 5.
  const int32_t count = components->Size() + (withRoadway ? 1 : 0);
  std::unique_ptr<PhysicsGeometryPart[]> parts(new PhysicsGeometryPart[count]);
  // A roadway mesh that can't be made ends the whole request. Nothing is stored on the level, so
  // the next call tries again.
  if (withRoadway && !CreateRoadwayCollisionMesh(parts[count - 1])) return nullptr;
  // An index outside the level's named selections, -1 included, means that no component is singled
  // out.
  const IndexSelection* const chosen = selectionIndex >= 0 && selectionIndex < level->namedSelections.Size()
                                           ? &level->namedSelections[selectionIndex].Points().Indices()
                                           : nullptr;
  ModelPhysicsLink& physics = GetModelPhysicsLink();
  for (int32_t i = 0; i < components->Size(); ++i) {
    const ConvexComponent& component = *(*components)[i];
    // A component counts as selected only when its vertex list equals the selection's exactly;
    // sharing some points is not enough.
    const bool selected = chosen != nullptr && SameVertices(component.vertices, *chosen);
    // When one component fails, the local array goes out of scope and deletes the shapes already
    // made.
    if (!FillComponentPart(physics, *level, component, parts[i], selected ? selectionLayer : collisionLayer)) {
      return nullptr;
    }
  }
  // Stored only once every part is filled, so the level never holds a partial set that later calls
  // would take for complete.
  level->SetPhysicsGeometries(std::move(parts), count);
  outCount = count;
  return level->PhysicsGeometries();
}
