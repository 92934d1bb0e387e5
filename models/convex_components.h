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

// The smallest horizontal rectangle around a component's vertices.
struct ComponentFootprint {
  Vector3 axis;
  Vector3 center;
  float extent = 0.0f;
};

class ConvexComponent : public RefCount {
 public:
  ConvexComponent() = default;
  ConvexComponent(const ConvexComponent&) = delete;
  ConvexComponent& operator=(const ConvexComponent&) = delete;

  // The memory of the face list.
  virtual double FacesMemorySize() const { return 4.0 * faces.MaxSize(); }

  RString name;
  int32_t id = 0;
  IndexSelection vertices;
  AutoArray<int32_t> faces;
  Vector3 min;
  Vector3 max;
  Vector3 center;
  float radius = 0.0f;
  ComponentFootprint footprint;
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
