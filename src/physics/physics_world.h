#pragma once
// The physics world: the one simulation space of the engine layer. The
// landscape owns one, steps it once per world frame and hands it to every
// entity that gets a body.

#include <cstdint>
#include <memory>
#include <string>

#include <LinearMath/btAlignedObjectArray.h>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/zrn/base_item.h"
#include "src/physics/geometry_element.h"

class btRigidBody;

namespace zrn {

class BaseWorld;
class Entity;
class PhysicsController;
class PhysicsJoint;
class PhysicsCharacterCtrl;
struct CharacterParameters;
class PhysicsManager;
class LandscapeHeightGrid;
// The shared collision geometry of a model, whose parts become a body's
// geometry elements.
class ObjectGeometry;

class GeometryElementSource;
class SharedBodyShapeSlot;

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
  // A static body of the same shape as every other one made through the
  // slot: the first (or the first since the slot's shape went stale)
  // builds it from the source's elements. A world that shares no shapes
  // makes an ordinary static body of the elements.
  virtual PhysicsController* CreateSharedStaticBody(Entity* entity, const SharedBodyShapeSlot& slot,
                                                    const GeometryElementSource& source);
  virtual PhysicsController* CreateDynamicBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                               const Vector3& centerOfMass, float mass) = 0;
  // Bodies from a model's collision geometry; a layer mask other than -1
  // is ANDed into every part's. Null until model geometry is built.
  virtual PhysicsController* CreateStaticBodyFromGeometry(Entity* entity, ObjectGeometry* geometry,
                                                          int32_t layerMask) {
    return nullptr;
  }
  virtual PhysicsController* CreateDynamicBodyFromGeometry(Entity* entity, ObjectGeometry* geometry, float mass,
                                                           int32_t layerMask) {
    return nullptr;
  }
  // A character controller for the entity at the transform: the ray
  // controller when ray is set, else the sweep controller. Null without
  // parameters or shapes.
  virtual PhysicsCharacterCtrl* CreateCharacterController(Entity* entity, const Matrix4& transform,
                                                          const CharacterParameters* parameters, bool ray) {
    return nullptr;
  }
  // The dynamics world's list of non-static rigid bodies; null without one.
  virtual const btAlignedObjectArray<btRigidBody*>* GetDynamicBodies() const { return nullptr; }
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
  // The terrain body over the landscape's grid, replacing the terrain body
  // there was; the entity, when given, is the body's. False without the
  // first material type's material.
  virtual bool AddLandscape(const LandscapeHeightGrid& grid, Entity* entity) { return false; }
  // The terrain body of a terrain entity, with the given layers.
  virtual bool AddTerrain(Entity* terrain, int32_t layerMask) { return false; }
  // The terrain body leaves the world (a world cleared or loaded anew).
  virtual void RemoveTerrain() {}
  // Why the last AddLandscape or AddTerrain made no body, for the log;
  // empty when it made one, or when there was no ground to make it from.
  virtual std::string TerrainBodyRefusal() const { return {}; }
  // Only a grid broadphase takes bounds.
  virtual void SetBroadphaseBounds(const Vector3& minimum, const Vector3& maximum) {}
  // Draws one controller's bodies as debug shapes: flag 0x100 adds a box
  // at each moving body's centre of mass, 0x40 a vehicle's wheel axes, and
  // the low bits select the shape types drawn.
  virtual void DrawControllerDebug(PhysicsController* controller, uint32_t flags) {}
  // A trigger body: a static object until disturbed, then a rigid body of
  // the mass whose strength absorbs mass x strength x 10 of impulse first;
  // placed at the entity's transform moved by local. Null for no entity.
  virtual PhysicsController* CreateTriggerBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                               const Matrix4& local, float mass, float strength, int32_t layerMask) {
    return nullptr;
  }
  // Entities in the ragdoll set; null for an index outside it.
  virtual int32_t GetNumRagdolls() const { return 0; }
  virtual Entity* GetRagdoll(int32_t index) const { return nullptr; }

  // Joints between the rigid bodies of two controllers, added to the
  // world, which stops collisions between the two bodies when noCollision
  // is set. Each answers the joint, or null (the base world makes none).
  virtual PhysicsJoint* JointCreateHinge(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                         const Vector3& axisA, const Vector3& pivotB, const Vector3& axisB,
                                         bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreateHinge2(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                          const PhysicsTransform& frameB, bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreateSlider(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                          const PhysicsTransform& frameB, bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreateBallSocket(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                              const Vector3& pivotB, bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreateFixed(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                         const Vector3& pivotB, bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreateConeTwist(PhysicsController& a, PhysicsController& b,
                                             const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                             bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreate6DOF(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                        const PhysicsTransform& frameB, bool noCollision) {
    return nullptr;
  }
  virtual PhysicsJoint* JointCreate6DOFSpring(PhysicsController& a, PhysicsController& b,
                                              const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                              bool noCollision) {
    return nullptr;
  }
  // Removes the joint from the world, deletes it and clears the handle; a
  // handle not live is ignored.
  virtual void JointDestroy(PhysicsJoint*& joint) { joint = nullptr; }
  virtual bool IsLiveJoint(const PhysicsJoint* joint) const { return false; }
};

}  // namespace zrn
