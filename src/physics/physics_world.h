#pragma once
// The physics world: the one simulation space of the engine layer. The
// landscape owns one, steps it once per world frame and hands it to every
// entity that gets a body.

#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "core/zrn/base_item.h"
#include "src/physics/geometry_element.h"

namespace zrn {

class BaseWorld;
class Entity;
class PhysicsController;
class PhysicsManager;

// A record that keeps two bodies from colliding; opaque to callers.
class PhysicsCollisionBlock;

class PhysicsWorld : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PhysicsWorld"; }

  virtual PhysicsManager* GetManager() const = 0;
  virtual PhysicsController* CreateGhostBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                             int32_t layerMask) = 0;
  virtual PhysicsController* CreateStaticBody(Entity* entity, const GeometryElement* elements, int32_t count) = 0;
  virtual PhysicsController* CreateDynamicBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                               const Vector3& centerOfMass, float mass) = 0;
  // Non-static rigid bodies, kinematic ones included.
  virtual int32_t GetNumDynamicBodies() const = 0;
  virtual PhysicsController* GetDynamicController(int32_t index) const = 0;
  virtual void RemoveBody(Entity* entity) = 0;
  virtual PhysicsCollisionBlock* BlockCollisionChild(Entity* entity, int32_t child, Entity* other) = 0;
  virtual PhysicsCollisionBlock* BlockCollision(Entity* entity, Entity* other) = 0;
  // Removes the block and clears the handle; a handle not live is ignored.
  virtual void UnblockCollision(PhysicsCollisionBlock*& block) = 0;
  virtual void Advance(float seconds) = 0;
  virtual bool SetOwner(BaseWorld* owner) = 0;
  virtual void Settle(float seconds) = 0;
  virtual void SetGravity(const Vector3& gravity) = 0;
  virtual Vector3 GetGravity() const = 0;
  virtual void SetLayerInteraction(bool enable, uint32_t layersA, uint32_t layersB) = 0;
};

}  // namespace zrn
