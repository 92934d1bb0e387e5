#pragma once
// What the entity natives ask of the world's entities beyond the entity's own
// flag word and event mask: the hierarchy, the transform, bounds, the visual
// object, animation, the physics component and the per-frame update. The
// world layer installs its implementation; until then no operations are
// present and the natives answer their neutral values.

#include <cstdint>

#include "core/math/matrix4.h"

namespace zrn {

class Entity;
class Instance;
class PhysicsController;
class ResourceObject;
class VisualObject;

struct Bounds {
  float mins[3] = {0, 0, 0};
  float maxs[3] = {0, 0, 0};
};

class EntityOperations {
 public:
  virtual ~EntityOperations() = default;

  // Links child below parent; false when the world refuses.
  virtual bool AddChild(Entity& parent, Entity& child, int32_t pivot) = 0;
  virtual bool RemoveChild(Entity& parent, Entity& child) = 0;
  virtual Entity* Parent(const Entity& entity) const = 0;
  virtual Entity* FirstChild(const Entity& entity) const = 0;
  virtual Entity* NextSibling(const Entity& entity) const = 0;

  // The transform (three axes, then the position) relative to the parent
  // when there is one; whether the entity carries a scaled transform.
  virtual Matrix4 Transform(const Entity& entity) const = 0;
  virtual bool HasScaledTransform(const Entity& entity) const = 0;
  // Each false when nothing changed. Angles are in radians.
  virtual bool SetTransform(Entity& entity, const Matrix4& transform) = 0;
  virtual bool SetOrigin(Entity& entity, const float origin[3]) = 0;
  virtual bool SetAngles(Entity& entity, const float radians[3]) = 0;
  // The orientation in the world, and relative to the parent.
  virtual Matrix3 WorldOrientation(const Entity& entity) const = 0;
  virtual Matrix3 LocalOrientation(const Entity& entity) const = 0;
  virtual Bounds WorldBounds(const Entity& entity) const = 0;

  virtual VisualObject* GetVisualObject(const Entity& entity) const = 0;
  // Makes the entity show an instance of the resource (null: none): swaps
  // the visual object under the world's lock, re-registers the entity and
  // refreshes its bounds; the object instance the entity now shows.
  virtual VisualObject* SetVisualObject(Entity& entity, ResourceObject* resource,
                                        int32_t parameters) = 0;
  // The render-texture widget the entity shows as its screen; null clears.
  virtual void SetScreenWidget(Entity& entity, Instance* widget) = 0;
  virtual PhysicsController* Physics(const Entity& entity) const = 0;
  virtual void Update(Entity& entity) = 0;
};

// The installed operations; null when the world has installed none.
EntityOperations* GetEntityOperations();
void SetEntityOperations(EntityOperations* operations);

}  // namespace zrn
