#pragma once
// The physics world on Bullet: a discrete dynamics world with the engine's
// bodies, filters, entity events around every substep and the write-back of
// simulated transforms into the entities. Bodies made or removed by event
// handlers while a step runs enter or leave the Bullet world after the
// step, in request order, as Bullet iterates its own lists during it.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "src/physics/collision_filter.h"
#include "src/physics/physics_world.h"

class btActionInterface;
class btIDebugDraw;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btGhostPairCallback;
class btManifoldPoint;
class btPersistentManifold;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTransform;
class btTypedConstraint;

namespace zrn {

class BulletController;
class BulletDebugDraw;
class BulletDynamicController;
class BulletJoint;
class BulletManager;
class BulletMultiBodyController;
class BulletSkeletonController;
class BulletVehicleController;
class GridBroadphase;
class VehicleRaycaster;
class HeightfieldTerrainShapeCommon;

class BulletWorld final : public PhysicsWorld {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr float kLongestStep = 0.5f;
  static constexpr int kMaxSubsteps = 10;
  static constexpr float kSubstep = 0.025f;

  explicit BulletWorld(BulletManager& manager);
  ~BulletWorld() override;
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsWorld::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletWorld"; }

  PhysicsManager* GetManager() const override;
  BulletManager& Manager() const { return manager_; }
  PhysicsController* CreateGhostBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                     int32_t layerMask) override;
  PhysicsController* CreateStaticBody(Entity* entity, const GeometryElement* elements, int32_t count) override;
  PhysicsController* CreateSharedStaticBody(Entity* entity, const SharedBodyShapeSlot& slot,
                                            const GeometryElementSource& source) override;
  PhysicsController* CreateDynamicBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                       const Vector3& centerOfMass, float mass) override;
  PhysicsController* CreateStaticBodyFromGeometry(Entity* entity, ObjectGeometry* geometry,
                                                  int32_t layerMask) override;
  PhysicsController* CreateDynamicBodyFromGeometry(Entity* entity, ObjectGeometry* geometry, float mass,
                                                   int32_t layerMask) override;
  PhysicsController* CreateTriggerBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                       const Matrix4& local, float mass, float strength, int32_t layerMask) override;
  // The performance-counter ticks the trigger bodies made from now on
  // refill by.
  void SetTriggerTickSource(std::function<int64_t()> ticks) { triggerTicks_ = std::move(ticks); }
  PhysicsCharacterCtrl* CreateCharacterController(Entity* entity, const Matrix4& transform,
                                                  const CharacterParameters* parameters, bool ray) override;
  const btAlignedObjectArray<btRigidBody*>* GetDynamicBodies() const override;
  int32_t GetNumDynamicBodies() const override;
  PhysicsController* GetDynamicController(int32_t index) const override;
  void RemoveBody(Entity* entity) override;
  PhysicsCollisionBlock* BlockCollisionChild(Entity* entity, int32_t child, Entity* other) override;
  PhysicsCollisionBlock* BlockCollision(Entity* entity, Entity* other) override;
  void UnblockCollision(PhysicsCollisionBlock*& block) override;
  void Advance(float seconds) override;
  bool SetOwner(BaseWorld* owner) override;
  void Settle(float seconds) override;
  // The rectangle the broadphase's grid divides.
  void SetBroadphaseBounds(const Vector3& minimum, const Vector3& maximum) override;
  void SetGravity(const Vector3& gravity) override;
  Vector3 GetGravity() const override;
  void SetLayerInteraction(bool enable, uint32_t layersA, uint32_t layersB) override;
  bool AddLandscape(const LandscapeHeightGrid& grid, Entity* entity) override;
  bool AddTerrain(Entity* terrain, int32_t layerMask) override;
  void RemoveTerrain() override;
  std::string TerrainBodyRefusal() const override { return terrainRefusal_; }

  // Bullet draws the world through the debug drawer by its debug mode,
  // leaving out the bodies marked not to be shown (static, trigger and
  // landscape bodies). Each Advance starts at mode 0 and Settle runs at 0;
  // a mode set while no drawing layer has installed its shape sink stays 0,
  // as nothing could be drawn.
  void DrawDebug();
  void DrawControllerDebug(PhysicsController* controller, uint32_t flags) override;
  void SetDebugMode(int32_t mode);
  int32_t DebugMode() const;

  // A joint's first controller must be dynamic (else null); a second that
  // is not ties the first body to the world.
  PhysicsJoint* JointCreateHinge(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                 const Vector3& axisA, const Vector3& pivotB, const Vector3& axisB,
                                 bool noCollision) override;
  PhysicsJoint* JointCreateHinge2(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                  const PhysicsTransform& frameB, bool noCollision) override;
  PhysicsJoint* JointCreateSlider(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                  const PhysicsTransform& frameB, bool noCollision) override;
  PhysicsJoint* JointCreateBallSocket(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                      const Vector3& pivotB, bool noCollision) override;
  // Holds the bodies as they are now: all six degrees locked.
  PhysicsJoint* JointCreateFixed(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                 const Vector3& pivotB, bool noCollision) override;
  PhysicsJoint* JointCreateConeTwist(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                     const PhysicsTransform& frameB, bool noCollision) override;
  PhysicsJoint* JointCreate6DOF(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                const PhysicsTransform& frameB, bool noCollision) override;
  // The spring's rest point is where the bodies are when it is made.
  PhysicsJoint* JointCreate6DOFSpring(PhysicsController& a, PhysicsController& b, const PhysicsTransform& frameA,
                                      const PhysicsTransform& frameB, bool noCollision) override;
  void JointDestroy(PhysicsJoint*& joint) override;
  bool IsLiveJoint(const PhysicsJoint* joint) const override;
  int32_t GetNumJoints() const { return static_cast<int32_t>(joints_.size()); }

  // The terrain body, or null.
  BulletController* Terrain() const { return terrain_.get(); }
  // Counts each terrain body made or taken away, so that what was found on
  // one terrain is known not to hold for the next.
  uint64_t TerrainGeneration() const { return terrainGeneration_; }

  // The skeleton controller of an object with that many bones, made the
  // object's controller; null without an object or with a negative count.
  BulletSkeletonController* CreateSkeletonController(Entity* owner, int32_t boneCount);
  // A car's chassis body with its raycast vehicle (an action of this
  // world) and its wheel ray caster, the default one when none is given;
  // the car adds the wheels. Null for an entity that has a controller, or a
  // mass or centre that is not finite and positive.
  BulletVehicleController* CreateVehiclePhysics(Entity* entity, const Vector3& centerOfMass, float mass,
                                                const GeometryElement* elements, int32_t count,
                                                std::unique_ptr<VehicleRaycaster> raycaster);

  // Adds a controller's object with the static group when it has a shape.
  void AddStaticObject(BulletController& controller);
  // The same with the group of moving bodies.
  void AddDynamicObject(BulletController& controller);
  // Controllers made outside the world's creations (the bodies of
  // skeletons and ragdolls, and the controllers owning them): the world
  // going first detaches them.
  void Adopt(BulletController& controller);
  void Adopt(BulletMultiBodyController& controller);
  // A controller of several bodies goes: out of the ragdoll set and the
  // listener sets.
  void Forget(BulletMultiBodyController& controller);
  // Rebuilds the object's broadphase entry after a change of layers, flags
  // or shape.
  void RefreshProxy(btCollisionObject& object);
  void AddMovedEntity(Entity* entity);
  // The ragdoll set: the controller's entity joins it (once) and its action
  // steps with the world; removal undoes both.
  void AddRagdoll(PhysicsController& controller, btActionInterface& action);
  void RemoveRagdoll(PhysicsController& controller, btActionInterface& action);
  int32_t GetNumRagdolls() const override { return static_cast<int32_t>(ragdolls_.size()); }
  Entity* GetRagdoll(int32_t index) const override;
  // Listener sets kept by the controllers.
  void SetListening(Entity* entity, uint32_t oldMask, uint32_t newMask);
  // A controller leaves the world: out of Bullet, its blocks and its
  // listener entries gone.
  void Forget(BulletController& controller);

  btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
  // The landscape's (or owner's) lock, or null.
  std::mutex* PhysicsLock() const;
  CollisionFilter& Filter() { return filter_; }
  bool Stepping() const { return nesting_ > 0; }
  const std::vector<Entity*>& MovedEntities() const { return moved_; }

 private:
  // A static body's controller, asleep, at the entity's transform and
  // owned by the entity; the caller gives it its shape and enters it.
  BulletController* AddSleepingStaticController(Entity& entity);

  struct Deferred {
    BulletController* add = nullptr;
    int group = 0;
    int mask = 0;
    std::unique_ptr<PhysicsController> doomed;
    // A block made during the step: its pair goes after it.
    PhysicsCollisionBlock* unpair = nullptr;
    // A body unblocked during the step: its pairs come back after it.
    BulletController* refresh = nullptr;
  };

  static void PreTickCallback(btDynamicsWorld* world, float substep);
  static void PostTickCallback(btDynamicsWorld* world, float substep);
  void PreTick(float substep);
  void PostTick(float substep);
  // CONTACT to the listening sides of every manifold with points.
  void ReportContacts();
  // The points to report: within the processing threshold, one per normal
  // direction (the larger impulse kept).
  void SelectPoints(const btPersistentManifold& manifold);
  void ReportPoint(const btPersistentManifold& manifold, const btManifoldPoint& point, Entity* first,
                   Entity* second);
  // Into Bullet now, or after the step when one runs.
  void Enter(BulletController& controller, int group, int mask);
  void RunDeferred();
  void RemovePair(const PhysicsCollisionBlock& block);
  void NotifySteady();
  bool AddTerrainBody(std::unique_ptr<HeightfieldTerrainShapeCommon> shape, Entity* entity,
                      const btTransform& transform, int collisionFlags, uint32_t layerMask);
  // Destroys the joints on the controller's body.
  void ForgetJointsOf(const BulletController& controller);
  // Out of the joint map and of both bodies' lists.
  void EraseJoint(std::map<const PhysicsJoint*, std::unique_ptr<BulletJoint>>::iterator joint);
  PhysicsJoint* AddJoint(std::unique_ptr<btTypedConstraint> constraint, const BulletDynamicController& first,
                         const BulletDynamicController* second, bool noCollision);

  int32_t nesting_ = 0;
  BulletManager& manager_;
  BaseWorld* owner_ = nullptr;
  CollisionFilter filter_;
  // Declared before the dynamics world, which holds it.
  std::unique_ptr<BulletDebugDraw> debugDraw_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  GridBroadphase* grid_ = nullptr;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btGhostPairCallback> ghostPairs_;
  // Sorted by address, no duplicates.
  std::vector<Entity*> moved_;
  std::vector<Entity*> simulateListeners_;
  std::vector<Entity*> postSimulateListeners_;
  std::vector<Entity*> ragdolls_;
  std::vector<Deferred> deferred_;
  std::set<BulletController*> controllers_;
  std::set<BulletMultiBodyController*> multiBodies_;
  std::vector<Entity*> scratch_;
  std::vector<Entity*> steady_;
  std::vector<const btManifoldPoint*> selected_;
  bool eventsSuppressed_ = false;
  // The one terrain body, owned here with its shape.
  std::unique_ptr<BulletController> terrain_;
  uint64_t terrainGeneration_ = 0;
  std::string terrainRefusal_;
  // Every live joint; a body's joints go with it.
  std::map<const PhysicsJoint*, std::unique_ptr<BulletJoint>> joints_;
  // The joints on each body, so that a body leaving finds its own without
  // walking every joint of the world.
  std::unordered_map<const BulletController*, std::vector<const PhysicsJoint*>> jointsOf_;
  std::function<int64_t()> triggerTicks_;
};

}  // namespace zrn
