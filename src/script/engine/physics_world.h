#pragma once
// The landscape's physics world as the script natives see it: bodies,
// collision blocks, the body list, world settings and joints. The physics
// layer implements it; until then the landscape has none.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/base_world/physics_controller.h"

namespace zrn {

class Entity;
class PhysicsJoint;
class PhysicsManager;
class PhysicsGeometry;
class PhysicsMaterial;
// The model of an entity's visual object.
class VisualModel;
// A record that keeps two bodies from colliding; opaque to scripts.
class PhysicsCollisionBlock;

// One collision shape of a body made from geometry definitions. The two
// opaque values are the physics layer's own and pass through unchanged.
struct PhysicsGeometryDefinition {
  PhysicsGeometry* geometry = nullptr;
  uint64_t value = 0;
  PhysicsTransform transform;
  uint32_t extra = 0;
  PhysicsMaterial* material = nullptr;
  int32_t layerMask = -1;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;

  virtual PhysicsManager* GetManager() = 0;

  // Each answers the new controller, or null.
  virtual PhysicsController* CreateStaticBodyFromModel(Entity& entity, VisualModel& model,
                                                       int32_t layerMask) = 0;
  virtual PhysicsController* CreateDynamicBodyFromModel(Entity& entity, VisualModel& model,
                                                        float mass, int32_t layerMask) = 0;
  virtual PhysicsController* CreateStaticBody(Entity& entity,
                                              const PhysicsGeometryDefinition* definitions,
                                              int32_t count) = 0;
  virtual PhysicsController* CreateDynamicBody(Entity& entity,
                                               const PhysicsGeometryDefinition* definitions,
                                               int32_t count, const Vector3& centerOfMass,
                                               float mass) = 0;
  virtual void DestroyBody(Entity& entity) = 0;

  // Null unless both bodies are of the world's own controller class.
  virtual PhysicsCollisionBlock* CreateCollisionBlock(Entity& a, Entity& b) = 0;
  // Removes the block and destroys it.
  virtual void RemoveCollisionBlock(PhysicsCollisionBlock* block) = 0;
  virtual bool IsLiveCollisionBlock(const PhysicsCollisionBlock* block) const = 0;

  // Every collision object of the world.
  virtual int32_t GetDynamicBodyCount() const = 0;
  // The controller of the index-th object (index below the count), or null.
  virtual PhysicsController* GetDynamicBody(int32_t index) = 0;
  virtual void SetGravity(const Vector3& gravity) = 0;
  // Whether bodies of the two layers collide.
  virtual void SetInteractionLayer(bool enable, int32_t layerA, int32_t layerB) = 0;

  // Joints between the rigid bodies of two controllers; each is added to
  // the world, which stops collisions between the two bodies when
  // noCollision is set. Null when it cannot be made.
  virtual PhysicsJoint* JointCreateHinge(PhysicsController& a, PhysicsController& b,
                                         const Vector3& pivotA, const Vector3& axisA,
                                         const Vector3& pivotB, const Vector3& axisB,
                                         bool noCollision) = 0;
  virtual PhysicsJoint* JointCreateHinge2(PhysicsController& a, PhysicsController& b,
                                          const PhysicsTransform& frameA,
                                          const PhysicsTransform& frameB, bool noCollision) = 0;
  virtual PhysicsJoint* JointCreateSlider(PhysicsController& a, PhysicsController& b,
                                          const PhysicsTransform& frameA,
                                          const PhysicsTransform& frameB, bool noCollision) = 0;
  virtual PhysicsJoint* JointCreateBallSocket(PhysicsController& a, PhysicsController& b,
                                              const Vector3& pivotA, const Vector3& pivotB,
                                              bool noCollision) = 0;
  virtual PhysicsJoint* JointCreateFixed(PhysicsController& a, PhysicsController& b,
                                         const Vector3& pivotA, const Vector3& pivotB,
                                         bool noCollision) = 0;
  virtual PhysicsJoint* JointCreateConeTwist(PhysicsController& a, PhysicsController& b,
                                             const PhysicsTransform& frameA,
                                             const PhysicsTransform& frameB, bool noCollision) = 0;
  virtual PhysicsJoint* JointCreate6DOF(PhysicsController& a, PhysicsController& b,
                                        const PhysicsTransform& frameA,
                                        const PhysicsTransform& frameB, bool noCollision) = 0;
  virtual PhysicsJoint* JointCreate6DOFSpring(PhysicsController& a, PhysicsController& b,
                                              const PhysicsTransform& frameA,
                                              const PhysicsTransform& frameB, bool noCollision) = 0;
  // Removes the joint from the world and destroys it.
  virtual void RemoveJoint(PhysicsJoint* joint) = 0;
  virtual bool IsLiveJoint(const PhysicsJoint* joint) const = 0;
};

}  // namespace zrn
