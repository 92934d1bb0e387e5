#pragma once
// One geometry level of an object as its geometry queries read it: the
// face planes, the vertex positions and the convex components' bounds,
// taken from an animation context when the object animates the level and
// from the shared level otherwise, so a still object's query copies
// nothing.

#include <cstdint>
#include <memory>
#include <span>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "models/animation_context.h"
#include "objects/collision_buffer.h"

class ConvexComponent;
class ConvexComponents;
class LODShape;
class Object;
class Shape;
struct FacePlane;
struct ShapeSection;

// The most vertices of a face the geometry queries carry; the rest of a
// larger face is left out.
inline constexpr int32_t kMaxQueryFaceVertices = 32;

// The model's level a line query of the kind tests: the fire geometry for
// Fire and IFire, the view geometry for View, the geometry for Geom; -1 for
// None or a level the model lacks.
int32_t LevelOfQueryKind(const LODShape& shape, IntersectionLevel kind);
// The level the object collides with: the geometry, or the alternative
// geometry (resolution 2.1e16) when the object asks for it; -1 without one.
int32_t CollisionLevelOf(const Object& object);

class LevelGeometry {
 public:
  // Binds the object's level and animates it when the object animates it;
  // not valid for a missing or unloaded level or one without components.
  LevelGeometry(const Object& object, int32_t level);
  LevelGeometry(const LevelGeometry&) = delete;
  LevelGeometry& operator=(const LevelGeometry&) = delete;

  bool Valid() const { return components_ != nullptr; }
  int32_t Index() const { return index_; }
  const Shape& Level() const { return *level_; }
  const ConvexComponents& Components() const { return *components_; }
  ArrayView<FacePlane> Planes() const;
  ArrayView<Vector3> Positions() const;

  const Vector3& BoxMinimum() const;
  const Vector3& BoxMaximum() const;
  const Vector3& SphereCenter() const;
  float SphereRadius() const;

  const Vector3& ComponentMinimum(int32_t i) const;
  const Vector3& ComponentMaximum(int32_t i) const;
  const Vector3& ComponentCenter(int32_t i) const;
  float ComponentRadius(int32_t i) const;
  // Whether the component's first face plane has a normal: a component
  // without one encloses nothing.
  bool HasVolume(const ConvexComponent& component) const;
  // Whether the animated level hides the component: every one of its
  // faces lies in a section flagged hidden (as an animation hides a
  // selection). A still level hides nothing it was not built with.
  bool IsHidden(const ConvexComponent& component) const;

  // The vertices of the level's face (its first 32) carried by the
  // transform into out (room for 32); their count.
  int32_t FaceVertices(int32_t face, const Matrix4& transform, Vector3* out) const;
  // The same in the level's own frame.
  int32_t FaceVertices(int32_t face, Vector3* out) const;

 private:
  // The animated level's sections when the animation copied them, else the
  // level's.
  std::span<const ShapeSection> SectionsInUse() const;

  int32_t index_ = -1;
  const Shape* level_ = nullptr;
  const ConvexComponents* components_ = nullptr;
  // Only for an object that animates the level.
  std::unique_ptr<AnimationContext> animation_;
  // Whether any section of the level in use is flagged hidden; without
  // one no component is looked at.
  bool anyHiddenSection_ = false;
};
