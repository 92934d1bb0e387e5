/*
 * Gives geometry queries one view of an object's level, whether it is animated or still. The
 * constructor binds the shared level and its components and, if the object animates that level,
 * fills a private animation context. Each accessor then picks the context's data where the context
 * holds its own and the shared data otherwise. Valid must be true before the accessors are used,
 * since they follow the level and component pointers without testing them.
 */
#include "objects/level_geometry.h"

#include <algorithm>

#include "models/convex_components.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"

namespace {

// The resolution of the geometry an object may collide with instead of
// its ordinary one.
constexpr float kAlternativeGeometryResolution = 2.1e16f;

}  // namespace

int32_t LevelOfQueryKind(const LODShape& shape, IntersectionLevel kind) {
  switch (kind) {
    case IntersectionLevel::Fire:
    case IntersectionLevel::IFire:
      return shape.fireGeometryLevel;
    case IntersectionLevel::View:
      return shape.viewGeometryLevel;
    case IntersectionLevel::Geom:
      return shape.geometryLevel;
    case IntersectionLevel::None:
      break;
  }
  return -1;
}

int32_t CollisionLevelOf(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return -1;
  if (object.UsesAlternativeGeometry()) return shape->LevelByResolution(kAlternativeGeometryResolution);
  return shape->geometryLevel;
}

// Each early return leaves the component pointer null, which is what Valid tests. Both pointers
// are set only after all checks pass, so a half-bound level cannot occur; Index still returns the
// requested level.
LevelGeometry::LevelGeometry(const Object& object, int32_t level) : index_(level) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || level < 0) return;
  const Shape* const data = shape->LevelShape(level);
  if (data == nullptr || !data->HasData()) return;
  const ConvexComponents* const components = shape->GetConvexComponents(level);
  if (components == nullptr) return;
  level_ = data;
  components_ = components;
  if (object.IsAnimated(level, false)) {
    animation_ = std::make_unique<AnimationContext>();
    // The context is set up from the shared level first, because Animate works on what it finds
    // there.
    animation_->InitConvexComponents(*data, components, true);
    // Animating fills the context only; the object itself is not changed.
    const_cast<Object&>(object).Animate(*animation_, level, false, nullptr);
    // Moved vertices can leave the planes and component bounds stale. They are recomputed only
    // when the context reports them so, planes first.
    if (!animation_->planesValid) animation_->RecalculateNormals(*data, *components);
    if (!animation_->componentsValid) animation_->RecalculateConvexComponents(*data, *components);
  }
  // This runs after the animation because SectionsInUse may now return the context's copied
  // sections, whose hidden flags can differ from the shared ones.
  for (const ShapeSection& section : SectionsInUse()) {
    anyHiddenSection_ = anyHiddenSection_ || (section.special & face_flags::kHidden) != 0;
  }
}

std::span<const ShapeSection> LevelGeometry::SectionsInUse() const {
  if (animation_ != nullptr && animation_->sectionsCopied) {
    return {animation_->sections.Data(), static_cast<size_t>(animation_->sections.Size())};
  }
  const PolygonStore::Sections& own = level_->Sections();
  return {own.Data(), static_cast<size_t>(own.Size())};
}

// One visible face is enough to make the component visible. A face index out of range, or a face
// that no section covers, counts as visible too, so doubtful data never hides geometry.
bool LevelGeometry::IsHidden(const ConvexComponent& component) const {
  if (!anyHiddenSection_ || component.faces.Size() == 0) return false;
  const std::span<const ShapeSection> sections = SectionsInUse();
  const AutoArray<int32_t>& offsets = level_->FaceOffsets();
  for (const int32_t face : component.faces) {
    if (face < 0 || face >= offsets.Size()) return false;
    const int32_t offset = offsets[face];
    bool hidden = false;
    for (const ShapeSection& section : sections) {
      // The end is exclusive: with sections 0 to 40 and 40 to 90, a face at offset 40 belongs to
      // the second.
      if (offset >= section.begin && offset < section.end) {
        hidden = (section.special & face_flags::kHidden) != 0;
        break;
      }
    }
    if (!hidden) return false;
  }
  return true;
}

ArrayView<FacePlane> LevelGeometry::Planes() const {
  // An animation that left the planes alone has no copy, so the shared planes still hold.
  if (animation_ != nullptr && animation_->planesCopied) return animation_->facePlanes;
  return level_->facePlanes;
}

ArrayView<Vector3> LevelGeometry::Positions() const {
  if (animation_ != nullptr) return animation_->Positions(*level_);
  return level_->Data()->positions;
}

const Vector3& LevelGeometry::BoxMinimum() const {
  // The box and sphere accessors all switch on the same flag, so their values come from one source
  // and agree with each other.
  return animation_ != nullptr && animation_->boundsSet ? animation_->boxMinimum : level_->BoxMinimum();
}
const Vector3& LevelGeometry::BoxMaximum() const {
  return animation_ != nullptr && animation_->boundsSet ? animation_->boxMaximum : level_->BoxMaximum();
}
const Vector3& LevelGeometry::SphereCenter() const {
  return animation_ != nullptr && animation_->boundsSet ? animation_->center : level_->SphereCenter();
}
float LevelGeometry::SphereRadius() const {
  return animation_ != nullptr && animation_->boundsSet ? animation_->radius : level_->SphereRadius();
}

const Vector3& LevelGeometry::ComponentMinimum(int32_t i) const {
  // The index is not checked in the component accessors; it must be one of Components().
  return animation_ != nullptr ? animation_->ComponentMinimum(i) : (*components_)[i]->min;
}
const Vector3& LevelGeometry::ComponentMaximum(int32_t i) const {
  return animation_ != nullptr ? animation_->ComponentMaximum(i) : (*components_)[i]->max;
}
const Vector3& LevelGeometry::ComponentCenter(int32_t i) const {
  return animation_ != nullptr ? animation_->ComponentCenter(i) : (*components_)[i]->center;
}
float LevelGeometry::ComponentRadius(int32_t i) const {
  return animation_ != nullptr ? animation_->ComponentRadius(i) : (*components_)[i]->radius;
}

bool LevelGeometry::HasVolume(const ConvexComponent& component) const {
  const FacePlane* const first = ComponentPlane(component, Planes(), 0);
  // Only the first plane is looked at. A missing plane and a zero normal both mean no volume.
  return first != nullptr && first->normal.SquaredSize() > 0.0f;
}

namespace {

// The face's vertices (its first 32) through the carry into out; their count.
template <class Carry>
int32_t CarriedFaceVertices(const Shape& level, ArrayView<Vector3> positions, int32_t face, Vector3* out,
                            Carry carry) {
  const FaceData* const faces = level.Faces();
  const AutoArray<int32_t>& offsets = level.FaceOffsets();
  if (faces == nullptr || face < 0 || face >= offsets.Size()) return 0;
  const int32_t offset = offsets[face];
  // A face of 40 vertices gives its first 32, which keeps the write within the room callers
  // provide.
  const int32_t n = std::min<int32_t>(faces->VertexCountAt(offset), kMaxQueryFaceVertices);
  int32_t count = 0;
  for (int32_t v = 0; v < n; ++v) {
    const uint16_t vertex = faces->VertexAt(offset, v);
    // A vertex index beyond the positions is dropped and later ones close up, so a four-vertex
    // face with one bad index returns 3. Callers must use the count, not the face's own size.
    if (vertex >= positions.Size()) continue;
    out[count++] = carry(positions[vertex]);
  }
  return count;
}

}  // namespace

int32_t LevelGeometry::FaceVertices(int32_t face, const Matrix4& transform, Vector3* out) const {
  return CarriedFaceVertices(*level_, Positions(), face, out,
                             [&](const Vector3& p) { return transform.TransformPoint(p); });
}

int32_t LevelGeometry::FaceVertices(int32_t face, Vector3* out) const {
  // The identity carry copies the positions unchanged, so both overloads share the same limits.
  return CarriedFaceVertices(*level_, Positions(), face, out, [](const Vector3& p) { return p; });
}
