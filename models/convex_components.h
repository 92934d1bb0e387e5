#pragma once
// Convex components: the closed convex pieces of a geometry-type level that
// collision and sight tests use, each made from a named selection
// "component" followed by its number. A model keeps one set per
// geometry-type level.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "models/named_selection.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

class Shape;
struct FacePlane;
struct PhysicsGeometryPart;

// The smallest rectangle around a component seen from above: its centre (y
// that of the edge it was found from), half extents along and across its
// direction and the direction's angle in the x-z plane, 0 to pi.
struct ComponentRectangle {
  Vector3 center;
  float halfExtent[2] = {0.0f, 0.0f};
  float angle = 0.0f;
};

class ConvexComponent : public RefCount {
 public:
  ConvexComponent() = default;
  ConvexComponent(const ConvexComponent&) = delete;
  ConvexComponent& operator=(const ConvexComponent&) = delete;

  // The memory of the face list.
  virtual double FacesMemorySize() const { return 4.0 * faces.MaxSize(); }

  // Takes the selection's points, faces and name and computes the bounds,
  // the rectangle and whether it is an axis box (six faces, one facing
  // each axis); the level's face planes are made sure of.
  void Init(Shape& level, const NamedSelection& selection, int32_t identifier);
  // Box, centre, radius and rectangle from the points' positions now; no
  // point (or a point the level lacks) gives zero bounds.
  void RecalculateBounds(const Shape& level);
  void CalculateRectangle(const Shape& level);
  // The plane of the i-th face, null when the face has none.
  const FacePlane* GetPlane(const AutoArray<FacePlane>& planes, int32_t i) const;
  // On the inner side of (or on) every face plane; NaN is never inside.
  bool IsInside(const AutoArray<FacePlane>& planes, const Vector3& point) const;
  // The half turn about the vertical axis of a turned model.
  void Reverse();
  // Fills the part with the component's physics shape (its box or convex
  // hull, from the physics layer), its name, its surface's physics material
  // (the default surface's without one) and the layer value; false, leaving
  // the part as it was, when no material or no shape is made.
  bool CreateCollisionShape(const Shape& level, PhysicsGeometryPart& out, int32_t value) const;

  RString name;
  int32_t id = 0;
  IndexSelection vertices;
  AutoArray<int32_t> faces;
  Vector3 min;
  Vector3 max;
  Vector3 center;
  float radius = 0.0f;
  ComponentRectangle rectangle;
  bool isBox = false;
  Ref<Texture> texture;
  Ref<TexMaterial> material;
};

class ConvexComponents : public RefCount {
 public:
  ConvexComponents() = default;
  // Shares the other set's components and takes its valid flag.
  ConvexComponents(const ConvexComponents& other) : RefCount(other), components_(other.components_), valid(other.valid) {}
  ConvexComponents& operator=(const ConvexComponents&) = delete;

  // The first component of that number, -1 when none.
  int32_t FindComponent(int32_t id) const;
  // The set, a reference per slot and the components' index lists.
  double MemorySize() const;

  int32_t Size() const { return components_.Size(); }
  ConvexComponent* operator[](int32_t i) const { return components_[i].Get(); }
  int32_t Add(Ref<ConvexComponent> component) { return components_.Add(std::move(component)); }
  void Clear() { components_.Clear(); }

 private:
  AutoArray<Ref<ConvexComponent>> components_;

 public:
  // The components match the current geometry.
  bool valid = false;
};
