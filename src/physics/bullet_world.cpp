/*
 * Wraps one Bullet dynamics world: it makes controllers for entities, keeps their objects in or
 * out of Bullet, steps time and turns the results into entity events. A typical Create method
 * registers a controller in controllers_, gives it to the entity, sets its shape and calls Enter.
 * Advance runs the substeps, whose tick callbacks send the simulate, contact and post-simulate
 * events, and then writes moved bodies back to their entities. While a step runs, Enter,
 * RemoveBody and the pair changes queue their work in deferred_ for RunDeferred. The last parts
 * build terrain bodies and bodies from shared geometry.
 */
#include "src/physics/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/landscape.h"
#include "src/physics/bullet_character_ctrl.h"
#include "src/physics/bullet_character_ctrl_simple.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_debug_draw.h"
#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_multi_body_controller.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_trigger_controller.h"
#include "src/physics/contact_materials.h"
#include "src/physics/contact_report.h"
#include "src/physics/debug_shape_sink.h"
#include "src/physics/fixed_contact_solver.h"
#include "src/physics/grid_broadphase.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/landscape_height_grid.h"
#include "src/physics/material_type_names.h"
#include "src/physics/moving_body_info.h"
#include "src/physics/physics_lock_hold.h"
#include "src/physics/shared_body_shape.h"
#include "src/physics/step_pair_dispatcher.h"
#include "src/physics/terrain_entity_grid.h"
#include "src/script/classes/contact.h"

namespace zrn {

const TypeInfo PhysicsWorld::kTypeInfo{"PhysicsWorld"};

// The fallback for worlds that share nothing: the slot is ignored and the source's elements make
// an ordinary static body. The result stays null if the source does not call back.
PhysicsController* PhysicsWorld::CreateSharedStaticBody(Entity* entity, const SharedBodyShapeSlot&,
                                                        const GeometryElementSource& source) {
  PhysicsController* made = nullptr;
  source.Provide([&](const GeometryElement* elements, int32_t count) {
    made = CreateStaticBody(entity, elements, count);
  });
  return made;
}
const TypeInfo BulletWorld::kTypeInfo{"BulletWorld"};

namespace {

// Static objects accept each group but their own: StaticFilter is 2, so the group of one static
// object ANDed with the mask of another gives 0, while a moving body's group 1 passes.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kStaticMask = ~btBroadphaseProxy::StaticFilter;
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr float kSettleSubstep = 1.0f / 60.0f;
// With substeps of 1/60 second this limit covers more than four hours, so Settle simulates the
// time asked for instead of dropping the excess.
constexpr int kSettleMaxSubsteps = 1000000;

int64_t FloatArgument(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int64_t>(bits);
}

// The terrain takes its contact from the material of the first material
// type: the answer names what stands in the way and where the table came
// from, so the admin knows which file to mend.
std::string NoFirstMaterialReason(const BulletManager& manager, const PhysicsMaterial* first) {
  if (first != nullptr) {
    return "the material of the first material type, '" + std::string(first->Name()) +
           "', is not a rigid body material";
  }
  std::string typeName;
  GetMaterialTypeNames().ForEachConstant([&typeName](const std::string& name, int32_t value) {
    if (typeName.empty() && value == 0 && name.rfind("MATERIAL_", 0) == 0) typeName = name;
  });
  std::string reason = "no physics material of the first material type";
  if (!typeName.empty()) reason += " (" + typeName + ")";
  const std::string file = manager.MaterialFileName();
  // Three endings: nothing loaded at all, a known file that lacks the material, or materials
  // loaded with no file name to give.
  if (manager.MaterialCount() == 0) {
    reason += " is loaded: no physics materials are loaded";
  } else if (!file.empty()) {
    reason += " is defined in the physics material file " + file;
  } else {
    reason += " is loaded";
  }
  return reason;
}

// The sets are vectors sorted by address. std::less gives a total order over unrelated pointers,
// which the plain operator does not promise, and an entity already present is left alone, so
// adding twice is harmless. SendToListeners depends on this order for its binary search.
void InsertSorted(std::vector<Entity*>& set, Entity* entity) {
  const auto at = std::lower_bound(set.begin(), set.end(), entity, std::less<Entity*>());
  if (at == set.end() || *at != entity) set.insert(at, entity);
}

void EraseSorted(std::vector<Entity*>& set, Entity* entity) {
  const auto at = std::lower_bound(set.begin(), set.end(), entity, std::less<Entity*>());
  if (at != set.end() && *at == entity) set.erase(at);
}

// The kind check comes before the static_cast because an entity may carry a controller that is not
// a BulletController; such an entity gives null here.
BulletController* ControllerOf(Entity* entity) {
  if (entity == nullptr) return nullptr;
  PhysicsController* const controller = entity->GetPhysicsController();
  if (controller == nullptr || !controller->IsKindOf(&BulletController::kTypeInfo)) return nullptr;
  return static_cast<BulletController*>(controller);
}

}  // namespace

// The collision configuration is borrowed from the manager, which therefore has to outlive the
// world. The dispatcher, broadphase and solver are made first because the dynamics world keeps
// pointers to them. stepDispatcher and grid_ are bare pointers to the concrete types, taken before
// ownership moves to the members.
BulletWorld::BulletWorld(BulletManager& manager) : manager_(manager), triggerTicks_(&GetPerformanceTicks) {
  btDefaultCollisionConfiguration& configuration = manager.CollisionConfiguration();
  auto dispatcher = std::make_unique<StepPairDispatcher>(&configuration);
  StepPairDispatcher* const stepDispatcher = dispatcher.get();
  dispatcher_ = std::move(dispatcher);
  auto grid = std::make_unique<GridBroadphase>();
  grid_ = grid.get();
  broadphase_ = std::move(grid);
  solver_ = std::make_unique<FixedContactSolver>(filter_);
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        &configuration);
  debugDraw_ = std::make_unique<BulletDebugDraw>(InstalledDebugShapeSink());
  dynamics_->setDebugDrawer(debugDraw_.get());
  dynamics_->setGravity(btVector3(0.0f, -9.8f, 0.0f));
  // Bullet keeps a single user pointer for both callbacks, so both registrations pass this;
  // PreTickCallback and PostTickCallback get the world back from it. The last argument picks the
  // callback before or after each substep.
  dynamics_->setInternalTickCallback(&BulletWorld::PreTickCallback, this, true);
  dynamics_->setInternalTickCallback(&BulletWorld::PostTickCallback, this, false);
  // Bullet then refreshes the boxes of active objects alone; whoever moves an inactive object has
  // to update its box by hand.
  dynamics_->setForceUpdateAllAabbs(false);
  dynamics_->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
  // Ghost objects learn of their overlaps through this callback, so it has to be in place before
  // the first ghost enters the world.
  ghostPairs_ = std::make_unique<btGhostPairCallback>();
  btOverlappingPairCache* const pairs = broadphase_->getOverlappingPairCache();
  stepDispatcher->SetStepPairs(pairs);
  pairs->setInternalGhostPairCallback(ghostPairs_.get());
  pairs->setOverlapFilterCallback(&filter_);
}

BulletWorld::~BulletWorld() {
  // Joints leave the dynamics world before it goes.
  joints_.clear();
  jointsOf_.clear();
  for (BulletMultiBodyController* controller : multiBodies_) controller->DetachWorld();
  multiBodies_.clear();
  // Controllers still on entities outlive the world: they forget it, and
  // their objects leave Bullet here.
  for (BulletController* controller : controllers_) {
    if (controller->InWorld()) dynamics_->removeCollisionObject(&controller->Object());
    controller->SetInWorld(false);
    controller->DetachWorld();
  }
  controllers_.clear();
  // Controllers queued for deletion are destroyed by the clear. Those registered with the world
  // were detached above, so their destructors find no world to call.
  for (Deferred& entry : deferred_) entry.add = nullptr;
  deferred_.clear();
}

PhysicsManager* BulletWorld::GetManager() const { return &manager_; }

// The landscape's lock is preferred to the owner's whenever a landscape exists; with neither the
// result is null.
std::mutex* BulletWorld::PhysicsLock() const {
  if (BaseWorld* const landscape = GetLandscape()) return &landscape->Lock();
  return owner_ != nullptr ? &owner_->Lock() : nullptr;
}


// While a step runs, the controller is queued and is not marked as in the world until RunDeferred
// calls Enter again. The object needs its shape, mass and flags beforehand, as Bullet sorts it and
// computes its box when it is added.
void BulletWorld::Enter(BulletController& controller, int group, int mask) {
  if (Stepping()) {
    deferred_.push_back(Deferred{&controller, group, mask, nullptr});
    return;
  }
  if (controller.Object().getInternalType() == btCollisionObject::CO_RIGID_BODY) {
    dynamics_->addRigidBody(&static_cast<btRigidBody&>(controller.Object()), group, mask);
  } else {
    dynamics_->addCollisionObject(&controller.Object(), group, mask);
  }
  controller.SetInWorld(true);
}

void BulletWorld::RunDeferred() {
  if (Stepping()) return;
  // Entries may be added while earlier ones run (a deletion's handlers).
  for (size_t i = 0; i < deferred_.size(); ++i) {
    // The entry is moved out first because the handlers of a deletion may grow deferred_ and move
    // its storage. Destroying a doomed controller can also reach Forget, which clears that
    // controller from entries still waiting.
    Deferred entry = std::move(deferred_[i]);
    if (entry.add != nullptr) Enter(*entry.add, entry.group, entry.mask);
    entry.doomed.reset();
    // The block may have been removed since it was queued, so its pointer is checked against the
    // live blocks before it is read.
    if (entry.unpair != nullptr && filter_.IsLiveBlock(entry.unpair)) RemovePair(*entry.unpair);
    if (entry.refresh != nullptr && entry.refresh->InWorld()) RefreshProxy(entry.refresh->Object());
  }
  deferred_.clear();
}

// Makes the controller that plain and shared static bodies start from: asleep, placed at the
// entity, owned by the entity, and still without a shape and outside Bullet. The caller adds the
// shape and then calls Enter.
BulletController* BulletWorld::AddSleepingStaticController(Entity& entity) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
  object->setActivationState(ISLAND_SLEEPING);
  auto made = std::make_unique<BulletController>(*this, &entity, std::move(object));
  BulletController* const controller = made.get();
  controllers_.insert(controller);
  entity.SetPhysicsController(std::move(made));
  controller->SetTransformDirect(entity.GetTransform());
  return controller;
}

PhysicsController* BulletWorld::CreateStaticBody(Entity* entity, const GeometryElement* elements, int32_t count) {
  if (entity == nullptr) return nullptr;
  const PhysicsLockHold hold(PhysicsLock());
  const ProfilerScope scope("phys", "CreateStaticBody");
  BulletController* const controller = AddSleepingStaticController(*entity);
  controller->SetGeometry(elements, count, -1);
  if (controller->HasShape()) Enter(*controller, kStaticGroup, kStaticMask);
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

PhysicsController* BulletWorld::CreateSharedStaticBody(Entity* entity, const SharedBodyShapeSlot& slot,
                                                       const GeometryElementSource& source) {
  if (entity == nullptr) return nullptr;
  // The shape is looked for and built before the physics lock is taken, so building does not hold
  // up others waiting for that lock. Keeping it in the slot lets later entities find it. If the
  // build fails, null is returned and the entity is left as it was.
  Ref<SharedBodyShape> shape = slot.Find(manager_);
  if (!shape) {
    source.Provide([&](const GeometryElement* elements, int32_t count) {
      shape = SharedBodyShape::Build(manager_, elements, count);
    });
    if (!shape) return nullptr;
    slot.Keep(shape);
  }
  const PhysicsLockHold hold(PhysicsLock());
  const ProfilerScope scope("phys", "CreateStaticBody");
  BulletController* const controller = AddSleepingStaticController(*entity);
  controller->UseSharedShape(shape);
  Enter(*controller, kStaticGroup, kStaticMask);
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

PhysicsController* BulletWorld::CreateTriggerBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                                  const Matrix4& local, float mass, float strength,
                                                  int32_t layerMask) {
  if (entity == nullptr || entity->GetPhysicsController() != nullptr) return nullptr;
  if (!std::isfinite(mass) || mass < 0.0f || !std::isfinite(strength) || strength < 0.0f || !IsFinite(local))
    return nullptr;
  const PhysicsLockHold hold(PhysicsLock());
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
  object->setActivationState(ISLAND_SLEEPING);
  // Mass 5 and strength 2 give a capacity of 100. With mass or strength 0 the capacity is 0, and
  // the first impulse that is not zero asks for the rigid body.
  const float capacity = mass * strength * BulletTriggerController::kCapacityFactor;
  auto made = std::make_unique<BulletTriggerController>(*this, entity, std::move(object), mass, capacity, triggerTicks_);
  BulletTriggerController* const controller = made.get();
  controllers_.insert(controller);
  entity->SetPhysicsController(std::move(made));
  controller->SetInteractionLayer(layerMask, -1);
  controller->SetTransformDirect(entity->GetTransform() * local);
  controller->SetGeometry(elements, count, layerMask);
  if (controller->HasShape()) Enter(*controller, kStaticGroup, kStaticMask);
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

PhysicsController* BulletWorld::CreateGhostBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                                int32_t layerMask) {
  if (entity == nullptr) return nullptr;
  const PhysicsLockHold hold(PhysicsLock());
  auto object = std::make_unique<btGhostObject>();
  object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // The ghost is set active so that its box is refreshed in the step, as inactive objects are
  // skipped. It enters below in the dynamic group, whose mask admits static and moving objects
  // alike.
  object->forceActivationState(ACTIVE_TAG);
  auto made = std::make_unique<BulletController>(*this, entity, std::move(object));
  BulletController* const controller = made.get();
  controllers_.insert(controller);
  controller->Record().layerMask = static_cast<uint32_t>(layerMask);
  controller->Record().engineFlags |= CollisionRecord::kNoContactResponse;
  controller->SetGeometry(elements, count, layerMask);
  controller->SetTransformDirect(entity->GetTransform());
  if (controller->HasShape()) Enter(*controller, kDynamicGroup, kDynamicMask);
  entity->SetPhysicsController(std::move(made));
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

PhysicsController* BulletWorld::CreateDynamicBody(Entity* entity, const GeometryElement* elements, int32_t count,
                                                  const Vector3& centerOfMass, float mass) {
  if (entity == nullptr || entity->GetPhysicsController() != nullptr) return nullptr;
  if (!std::isfinite(mass) || mass < 0.0f || !IsFinite(centerOfMass)) return nullptr;
  const PhysicsLockHold hold(PhysicsLock());
  const ProfilerScope scope("phys", "CreateDynamicBody");
  auto body = std::make_unique<btRigidBody>(MovingBodyInfo(nullptr, nullptr));
  body->setCollisionFlags(MovingBodyFlags(mass == 0.0f));
  // The centre of mass decides the class: a body centred on the entity's origin gets the plain
  // controller, and any other gets the one that takes the offset.
  const bool centred = centerOfMass.x == 0.0f && centerOfMass.y == 0.0f && centerOfMass.z == 0.0f;
  std::unique_ptr<BulletDynamicController> made =
      centred ? std::make_unique<BulletDynamicController>(*this, entity, std::move(body))
              : std::make_unique<BulletDynamicControllerNC>(*this, entity, std::move(body), centerOfMass);
  BulletDynamicController* const controller = made.get();
  controllers_.insert(controller);
  entity->SetPhysicsController(std::move(made));
  controller->SetTransformDirect(entity->GetTransform());
  controller->SetGeometry(elements, count, -1);
  btRigidBody& rigid = controller->Body();
  if (controller->HasShape() && mass != 0.0f) {
    btVector3 inertia(0, 0, 0);
    rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rigid.setMassProps(mass, inertia);
  }
  rigid.updateInertiaTensor();
  if (controller->HasShape()) {
    // A body that counts as static or kinematic enters with the static group and mask, which
    // exclude other static objects. The state is read after setMassProps, because that call can
    // change it.
    const bool moving = !rigid.isStaticOrKinematicObject();
    Enter(*controller, moving ? kDynamicGroup : kStaticGroup, moving ? kDynamicMask : kStaticMask);
  }
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

// Refused outright while a step runs, unlike the body makers, whose objects are queued by Enter.
// Initialise runs before the entity receives the controller, so the entity is not handed an
// uninitialised character.
PhysicsCharacterCtrl* BulletWorld::CreateCharacterController(Entity* entity, const Matrix4& transform,
                                                             const CharacterParameters* parameters, bool ray) {
  if (entity == nullptr || parameters == nullptr || parameters->shapes.sweepShape == nullptr ||
      parameters->shapes.bodyShape == nullptr || !IsFinite(transform) || Stepping()) {
    return nullptr;
  }
  const PhysicsLockHold hold(PhysicsLock());
  std::unique_ptr<BulletCharacterBase> made;
  if (ray) {
    auto simple = std::make_unique<BulletCharacterCtrlSimple>(*this, entity);
    simple->Initialise(transform, *parameters);
    made = std::move(simple);
  } else {
    auto sweeping = std::make_unique<BulletCharacterCtrl>(*this, entity);
    sweeping->Initialise(transform, *parameters);
    made = std::move(sweeping);
  }
  BulletCharacterBase* const controller = made.get();
  controllers_.insert(controller);
  entity->SetPhysicsController(std::move(made));
  controller->OnFlagsChanged(*entity, 0, entity->Flags());
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

const btAlignedObjectArray<btRigidBody*>* BulletWorld::GetDynamicBodies() const {
  return &dynamics_->getNonStaticRigidBodies();
}

int32_t BulletWorld::GetNumDynamicBodies() const {
  return dynamics_->getNonStaticRigidBodies().size();
}

PhysicsController* BulletWorld::GetDynamicController(int32_t index) const {
  const auto& bodies = dynamics_->getNonStaticRigidBodies();
  if (index < 0 || index >= bodies.size()) return nullptr;
  const CollisionRecord* const record = RecordOf(bodies[index]);
  if (record == nullptr || record->entity == nullptr) return nullptr;
  return record->entity->GetPhysicsController();
}

void BulletWorld::RemoveBody(Entity* entity) {
  if (entity == nullptr) return;
  const PhysicsLockHold hold(PhysicsLock());
  // A body leaving before it was reported steady is reported now.
  if (BulletController* const body = ControllerOf(entity);
      body != nullptr && body->IsKindOf(&BulletDynamicController::kTypeInfo)) {
    auto* const dynamic = static_cast<BulletDynamicController*>(body);
    if (dynamic->wasActive && dynamic->InWorld() && (entity->EffectiveEventMask() & EntityEvents::kPhysicsSteady) != 0) {
      // wasActive is cleared before the event goes out, so a handler that calls RemoveBody again
      // does not send it twice.
      dynamic->wasActive = false;
      entity->SendEvent(entity, EntityEvents::kPhysicsSteady, 0);
    }
  }
  // A handler may already have taken the controller, hence the null test below. Outside a step the
  // controller is destroyed on return, before the lock is released; during one it lives on in
  // deferred_, because Bullet may still be working with its object.
  std::unique_ptr<PhysicsController> controller = entity->TakePhysicsController();
  if (Stepping() && controller != nullptr) deferred_.push_back(Deferred{nullptr, 0, 0, std::move(controller)});
}

PhysicsCollisionBlock* BulletWorld::BlockCollisionChild(Entity* entity, int32_t child, Entity* other) {
  BulletController* const first = ControllerOf(entity);
  BulletController* const second = ControllerOf(other);
  if (first == nullptr || second == nullptr) return nullptr;
  const btCollisionShape* const shape = first->Object().getCollisionShape();
  // An index outside the compound's children, or a shape that is not compound, widens the block to
  // the whole body: with three children, 2 blocks the last one and 3 becomes -1.
  const bool hasChild = shape != nullptr && shape->isCompound() &&
                        child >= 0 && child < static_cast<const btCompoundShape*>(shape)->getNumChildShapes();
  // A child block matches only contacts of that child: the pair stays.
  return filter_.AddBlock(&first->Object(), hasChild ? child : -1, &second->Object());
}

PhysicsCollisionBlock* BulletWorld::BlockCollision(Entity* entity, Entity* other) {
  BulletController* const first = ControllerOf(entity);
  BulletController* const second = ControllerOf(other);
  if (first == nullptr || second == nullptr) return nullptr;
  // The overlap filter is consulted when a pair is added to the cache, so a pair already there has
  // to be taken out as well.
  PhysicsCollisionBlock* const block = filter_.AddBlock(&first->Object(), -1, &second->Object());
  // Bullet walks its pairs during the step: the pair goes after it.
  if (Stepping()) {
    Deferred entry;
    entry.unpair = block;
    deferred_.push_back(std::move(entry));
  } else {
    RemovePair(*block);
  }
  return block;
}

void BulletWorld::RemovePair(const PhysicsCollisionBlock& block) {
  // The blocks name their objects read-only; the pair cache takes the
  // proxies to change.
  btBroadphaseProxy* const a = const_cast<btCollisionObject*>(block.first)->getBroadphaseHandle();
  btBroadphaseProxy* const b = const_cast<btCollisionObject*>(block.second)->getBroadphaseHandle();
  if (a != nullptr && b != nullptr) broadphase_->getOverlappingPairCache()->removeOverlappingPair(a, b, dispatcher_.get());
}

void BulletWorld::UnblockCollision(PhysicsCollisionBlock*& block) {
  if (!filter_.IsLiveBlock(block)) {
    block = nullptr;
    return;
  }
  // The object is read out before RemoveBlock, after which the block must not be used. The
  // caller's pointer is nulled on both paths, so a stale block is not kept by the caller.
  auto* const first = const_cast<btCollisionObject*>(block->first);
  filter_.RemoveBlock(block);
  block = nullptr;
  // The pair comes back once the broadphase entry is made again, after the
  // step when one runs.
  if (Stepping()) {
    const CollisionRecord* const record = RecordOf(first);
    Deferred entry;
    // The controller is queued rather than the object, so that Forget can clear the entry if the
    // body goes before the step ends.
    entry.refresh = record != nullptr ? record->controller : nullptr;
    deferred_.push_back(std::move(entry));
  } else if (first->getBroadphaseHandle() != nullptr) {
    RefreshProxy(*first);
  }
}

bool BulletWorld::SetOwner(BaseWorld* owner) {
  owner_ = owner;
  return true;
}

// Collects entities whose bodies Bullet has moved; Advance walks the set once the substeps are
// over, so an entity reported several times is still written back once.
void BulletWorld::AddMovedEntity(Entity* entity) {
  if (entity != nullptr) InsertSorted(moved_, entity);
}

void BulletWorld::AddRagdoll(PhysicsController& controller, btActionInterface& action) {
  if (Entity* const entity = controller.Owner()) InsertSorted(ragdolls_, entity);
  dynamics_->addAction(&action);
}

void BulletWorld::RemoveRagdoll(PhysicsController& controller, btActionInterface& action) {
  if (Entity* const entity = controller.Owner()) EraseSorted(ragdolls_, entity);
  dynamics_->removeAction(&action);
}

Entity* BulletWorld::GetRagdoll(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < ragdolls_.size() ? ragdolls_[static_cast<size_t>(index)]
                                                                     : nullptr;
}

// The new mask alone decides membership, so the call can be repeated without harm. The two sets
// are those PreTick and PostTick send to.
void BulletWorld::SetListening(Entity* entity, uint32_t oldMask, uint32_t newMask) {
  (void)oldMask;
  if ((newMask & EntityEvents::kSimulate) != 0) {
    InsertSorted(simulateListeners_, entity);
  } else {
    EraseSorted(simulateListeners_, entity);
  }
  if ((newMask & EntityEvents::kPostSimulate) != 0) {
    InsertSorted(postSimulateListeners_, entity);
  } else {
    EraseSorted(postSimulateListeners_, entity);
  }
}

// Cuts the world's links to a controller: joints, blocks, the Bullet object, queued work and the
// entity sets. Joints go before the object because Bullet constraints refer to their bodies.
// Queued unpair entries need no clearing, since RemoveBlocksOf takes the blocks away and
// RunDeferred skips those that are no longer live.
void BulletWorld::Forget(BulletController& controller) {
  controllers_.erase(&controller);
  ForgetJointsOf(controller);
  btCollisionObject& object = controller.Object();
  filter_.RemoveBlocksOf(&object);
  if (controller.InWorld()) {
    if (object.getInternalType() == btCollisionObject::CO_RIGID_BODY) {
      dynamics_->removeRigidBody(&static_cast<btRigidBody&>(object));
    } else {
      dynamics_->removeCollisionObject(&object);
    }
    controller.SetInWorld(false);
  }
  for (Deferred& entry : deferred_) {
    if (entry.add == &controller) entry.add = nullptr;
    if (entry.refresh == &controller) entry.refresh = nullptr;
  }
  if (Entity* const entity = controller.Record().entity) {
    EraseSorted(moved_, entity);
    EraseSorted(simulateListeners_, entity);
    EraseSorted(postSimulateListeners_, entity);
  }
}

void BulletWorld::AddStaticObject(BulletController& controller) {
  if (controller.HasShape() && !controller.InWorld()) Enter(controller, kStaticGroup, kStaticMask);
}

void BulletWorld::AddDynamicObject(BulletController& controller) {
  if (controller.HasShape() && !controller.InWorld()) Enter(controller, kDynamicGroup, kDynamicMask);
}

void BulletWorld::Adopt(BulletController& controller) { controllers_.insert(&controller); }

void BulletWorld::Adopt(BulletMultiBodyController& controller) { multiBodies_.insert(&controller); }

void BulletWorld::Forget(BulletMultiBodyController& controller) {
  multiBodies_.erase(&controller);
  if (Entity* const entity = controller.Owner()) {
    EraseSorted(ragdolls_, entity);
    EraseSorted(moved_, entity);
    EraseSorted(simulateListeners_, entity);
    EraseSorted(postSimulateListeners_, entity);
  }
}

BulletSkeletonController* BulletWorld::CreateSkeletonController(Entity* owner, int32_t boneCount) {
  if (owner == nullptr || boneCount < 0) return nullptr;
  const PhysicsLockHold hold(PhysicsLock());
  auto made = std::make_unique<BulletSkeletonController>(*this, *owner, boneCount);
  BulletSkeletonController* const controller = made.get();
  owner->SetPhysicsController(std::move(made));
  controller->OnEventMaskChanged(*owner, 0, owner->EffectiveEventMask());
  return controller;
}

// Drops the proxy with its pairs and makes a new one, so overlaps are found again and put to the
// filter as it now stands. Group and mask are worked out from the object's static or moving state,
// and not read from the old proxy. An object without a proxy or shape is left alone.
void BulletWorld::RefreshProxy(btCollisionObject& object) {
  btBroadphaseProxy* const proxy = object.getBroadphaseHandle();
  if (proxy == nullptr || object.getCollisionShape() == nullptr) return;
  broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
  broadphase_->destroyProxy(proxy, dispatcher_.get());
  btVector3 minimum;
  btVector3 maximum;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), minimum, maximum);
  const bool moving = !object.isStaticOrKinematicObject();
  object.setBroadphaseHandle(broadphase_->createProxy(minimum, maximum, object.getCollisionShape()->getShapeType(),
                                                      &object, moving ? kDynamicGroup : kStaticGroup,
                                                      moving ? kDynamicMask : kStaticMask, dispatcher_.get()));
}

void BulletWorld::SetBroadphaseBounds(const Vector3& minimum, const Vector3& maximum) {
  grid_->SetBounds(btVector3(minimum.x, minimum.y, minimum.z), btVector3(maximum.x, maximum.y, maximum.z));
}

void BulletWorld::SetGravity(const Vector3& gravity) {
  if (IsFinite(gravity)) dynamics_->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
}

Vector3 BulletWorld::GetGravity() const {
  const btVector3 gravity = dynamics_->getGravity();
  return Vector3(gravity.x(), gravity.y(), gravity.z());
}

void BulletWorld::SetLayerInteraction(bool enable, uint32_t layersA, uint32_t layersB) {
  filter_.SetLayerInteraction(enable, layersA, layersB);
}

void BulletWorld::PreTickCallback(btDynamicsWorld* world, float substep) {
  static_cast<BulletWorld*>(world->getWorldUserInfo())->PreTick(substep);
}

void BulletWorld::PostTickCallback(btDynamicsWorld* world, float substep) {
  static_cast<BulletWorld*>(world->getWorldUserInfo())->PostTick(substep);
}

namespace {

// Handlers may join or leave the set while it is walked: each send
// re-reads the set and the receiver's mask.
void SendToListeners(const std::vector<Entity*>& listeners, std::vector<Entity*>& scratch, uint32_t event,
                     float substep) {
  // The walk goes over a copy, as handlers change the listeners. The search comes before the
  // entity is touched: one that left the set may be gone already, and until then its address is
  // just compared. An entity that joins during the walk waits for the next substep.
  scratch.assign(listeners.begin(), listeners.end());
  for (Entity* const entity : scratch) {
    if (!std::binary_search(listeners.begin(), listeners.end(), entity, std::less<Entity*>())) continue;
    if ((entity->EffectiveEventMask() & event) != 0) entity->SendEvent(entity, event, FloatArgument(substep));
  }
}

}  // namespace

namespace {

// The two sides' entities when the manifold's contacts are to be reported.
bool ReportedManifold(const btPersistentManifold& manifold, Entity*& first, Entity*& second) {
  if (manifold.getNumContacts() == 0) return false;
  const btCollisionObject* const a = manifold.getBody0();
  const btCollisionObject* const b = manifold.getBody1();
  // Two resting sides, such as a sleeping crate on static ground, can keep their manifold from
  // step to step; without this test they would be reported again each time. first and second are
  // meant to be used when the result is true.
  if (IsResting(*a) && IsResting(*b)) return false;
  const CollisionRecord* const recordA = RecordOf(a);
  const CollisionRecord* const recordB = RecordOf(b);
  first = recordA != nullptr ? recordA->entity : nullptr;
  second = recordB != nullptr ? recordB->entity : nullptr;
  if (first == nullptr || second == nullptr) return false;
  return ListensToContact(first) || ListensToContact(second);
}

void StoreVelocities(const btCollisionObject* object) {
  const btRigidBody* const body = btRigidBody::upcast(object);
  CollisionRecord* const record = RecordOf(object);
  if (body == nullptr || record == nullptr) return;
  record->linearVelocityBefore = body->getLinearVelocity();
  record->angularVelocityBefore = body->getAngularVelocity();
}

}  // namespace

void BulletWorld::PreTick(float substep) {
  // Handlers run before the velocities are stored, so an impulse they give to a body is already
  // part of its velocity before the contact.
  SendToListeners(simulateListeners_, scratch_, EntityEvents::kSimulate, substep);
  if (eventsSuppressed_) return;
  // Every moving body's velocities before the substep: a contact found in
  // this substep reports them, and its manifold may not exist yet.
  const auto& bodies = dynamics_->getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i) {
    if (bodies[i]->isActive()) StoreVelocities(bodies[i]);
  }
}

void BulletWorld::PostTick(float substep) {
  if (eventsSuppressed_) return;
  // Contacts are reported first because a post-simulate handler may swap a trigger's object, and
  // the manifolds of an object taken out go with it.
  ReportContacts();
  SendToListeners(postSimulateListeners_, scratch_, EntityEvents::kPostSimulate, substep);
}

void BulletWorld::ReportContacts() {
  btDispatcher* const dispatcher = dynamics_->getDispatcher();
  // The count is read once: RemoveBody and Enter put their changes off while the step runs, so
  // contact handlers do not change the list of manifolds through them.
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* const manifold = dispatcher->getManifoldByIndexInternal(i);
    Entity* first = nullptr;
    Entity* second = nullptr;
    if (!ReportedManifold(*manifold, first, second)) continue;
    const btCollisionObject* const a = manifold->getBody0();
    const btCollisionObject* const b = manifold->getBody1();
    // A ghost's own entity hears of the contact, without a record.
    const bool ghostA = a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    const bool ghostB = b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
    if (ghostA || ghostB) {
      if (ghostA && ListensToContact(first)) {
        first->SendEvent(second, EntityEvents::kContact, 0);
      } else if (ghostB && ListensToContact(second)) {
        second->SendEvent(first, EntityEvents::kContact, 0);
      }
      continue;
    }
    SelectPoints(*manifold);
    for (const btManifoldPoint* const point : selected_) ReportPoint(*manifold, *point, first, second);
  }
}

void BulletWorld::SelectPoints(const btPersistentManifold& manifold) { SelectContactPoints(manifold, selected_); }

void BulletWorld::ReportPoint(const btPersistentManifold& manifold, const btManifoldPoint& point, Entity* first,
                              Entity* second) {
  const btCollisionObject* const a = manifold.getBody0();
  const btCollisionObject* const b = manifold.getBody1();
  const btVector3 before = PointVelocity(b, point.m_localPointB, true) - PointVelocity(a, point.m_localPointA, true);
  // The threshold is compared with a squared speed. The relative velocity is the one from before
  // the substep, because by now the solver has already changed the velocities in answer to the
  // impact.
  if (before.length2() < kSlowestReportedContact) return;
  Contact* const record = GetContactRecord();
  if (record != nullptr) {
    const btVector3 after = PointVelocity(b, point.m_localPointB, false) - PointVelocity(a, point.m_localPointA, false);
    FillContact(*record, point, before, after);
  }
  // The first side has to be served before TurnContact, which rewrites the shared record in place.
  // The events go out even when there is no record to fill.
  if (ListensToContact(first)) first->SendEvent(second, EntityEvents::kContact, ContactArgument(record));
  if (ListensToContact(second)) {
    // The second side sees the contact from its side: the materials
    // exchanged and the normal turned round.
    if (record != nullptr) TurnContact(*record);
    second->SendEvent(first, EntityEvents::kContact, ContactArgument(record));
  }
}

// Sends an event when a body goes from active to inactive: over four steps that read active,
// active, asleep, asleep, it fires at the third. The entities are gathered first and told
// afterwards, so wasActive is up to date for the whole list before a handler runs.
void BulletWorld::NotifySteady() {
  const auto& bodies = dynamics_->getNonStaticRigidBodies();
  steady_.clear();
  for (int i = 0; i < bodies.size(); ++i) {
    CollisionRecord* const record = RecordOf(bodies[i]);
    if (record == nullptr || record->controller == nullptr ||
        !record->controller->IsKindOf(&BulletDynamicController::kTypeInfo)) {
      continue;
    }
    auto* const controller = static_cast<BulletDynamicController*>(record->controller);
    const bool active = bodies[i]->isActive();
    if (controller->wasActive && !active && record->entity != nullptr) steady_.push_back(record->entity);
    controller->wasActive = active;
  }
  for (Entity* const entity : steady_) {
    if ((entity->EffectiveEventMask() & EntityEvents::kPhysicsSteady) != 0) {
      entity->SendEvent(entity, EntityEvents::kPhysicsSteady, 0);
    }
  }
}

void BulletWorld::Advance(float seconds) {
  // Cleared even before the early returns, so DrawDebug draws nothing until SetDebugMode is called
  // again after this call.
  debugDraw_->setDebugMode(0);
  if (owner_ == nullptr || dynamics_->getNumCollisionObjects() == 0) return;
  if (!std::isfinite(seconds)) return;
  const float step = std::min(seconds, kLongestStep);
  const ProfilerScope scope("bulletSim", "zrn::BulletWorld::Advance");
  // nesting_ stays raised through the event handlers below, so what they add or remove is queued.
  // RunDeferred returns at once while Stepping(), hence the decrement before it.
  ++nesting_;
  moved_.clear();
  if (step > 0.0f) {
    dynamics_->stepSimulation(step, kMaxSubsteps, kSubstep);
    const ProfilerScope move("bulletMove", "zrn::BulletWorld::Advance");
    // Handlers of PHYSICSMOVE may remove bodies; removals wait for the
    // step's end, so the list stays as it is while it is walked.
    for (size_t i = 0; i < moved_.size(); ++i) {
      Entity* const entity = moved_[i];
      // The controller is looked up again because the handler of an earlier entity may have
      // removed this one's body.
      BulletController* const controller = ControllerOf(entity);
      if (controller == nullptr) continue;
      entity->MoveWorldTransform(controller->GetTransform());
      if ((entity->EffectiveEventMask() & EntityEvents::kPhysicsMove) != 0) {
        entity->SendEvent(entity, EntityEvents::kPhysicsMove, FloatArgument(step));
      }
    }
    NotifySteady();
  }
  --nesting_;
  RunDeferred();
}

// Runs the simulation ahead in one call, about 300 substeps when given 5 seconds. PostTick returns
// early meanwhile, so contacts and post-simulate events are not sent, and the debug mode is put
// back afterwards.
void BulletWorld::Settle(float seconds) {
  if (!std::isfinite(seconds)) return;
  const int debugMode = debugDraw_->getDebugMode();
  debugDraw_->setDebugMode(0);
  eventsSuppressed_ = true;
  if (dynamics_->getNumCollisionObjects() > 0) {
    ++nesting_;
    moved_.clear();
    dynamics_->stepSimulation(seconds, kSettleMaxSubsteps, kSettleSubstep);
    --nesting_;
  }
  eventsSuppressed_ = false;
  debugDraw_->setDebugMode(debugMode);
  RunDeferred();
}

void BulletWorld::DrawDebug() {
  const ProfilerScope scope("DrawDebug", "zrn::BulletWorld::DrawDebug");
  if (debugDraw_->getDebugMode() == 0) return;
  dynamics_->debugDrawWorld();
}

void BulletWorld::SetDebugMode(int32_t mode) { debugDraw_->setDebugMode(debugDraw_->HasSink() ? mode : 0); }

int32_t BulletWorld::DebugMode() const { return debugDraw_->getDebugMode(); }

}  // namespace zrn

namespace zrn {
namespace {

constexpr float kTerrainMargin = 0.0125f;
constexpr int kLandscapeFlags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT;
constexpr uint32_t kLandscapeLayers = 0x4000;

// The terrain body's controller keeps the shape: the object leaves Bullet
// before the shape goes.
class TerrainController final : public BulletController {
 public:
  TerrainController(BulletWorld& world, Entity* entity, std::unique_ptr<btCollisionObject> object,
                    std::unique_ptr<HeightfieldTerrainShapeCommon> shape)
      : BulletController(world, entity, std::move(object)), shape_(std::move(shape)) {
    Object().setCollisionShape(shape_.get());
  }
  ~TerrainController() override {
    if (world_ != nullptr) world_->Forget(*this);
    // world_ is nulled after Forget so the base destructor has no world left to work on. The shape
    // is then taken off the object, because shape_ is destroyed before the base class and the
    // object it holds.
    world_ = nullptr;
    Object().setCollisionShape(nullptr);
  }
  TerrainController(const TerrainController&) = delete;
  TerrainController& operator=(const TerrainController&) = delete;

 private:
  std::unique_ptr<HeightfieldTerrainShapeCommon> shape_;
};

}  // namespace

// Raises the generation when there was a terrain to remove. During a step the controller moves to
// deferred_, yet terrain_ is empty at once, so a new terrain can be set in the same step.
void BulletWorld::RemoveTerrain() {
  if (terrain_ == nullptr) return;
  ++terrainGeneration_;
  if (Stepping()) {
    deferred_.push_back(Deferred{nullptr, 0, 0, std::move(terrain_)});
  } else {
    terrain_.reset();
  }
}

// The first material is checked before RemoveTerrain, so a refusal leaves the old terrain
// standing. The generation rises by 1 for a first terrain and by 2 for a replacement, once in
// RemoveTerrain and once here, so it tells of a change and does not count terrains. The world
// keeps the controller in terrain_; the entity is not given it.
bool BulletWorld::AddTerrainBody(std::unique_ptr<HeightfieldTerrainShapeCommon> shape, Entity* entity,
                                 const btTransform& transform, int collisionFlags, uint32_t layerMask) {
  PhysicsMaterial* const first = manager_.MaterialOfType(0);
  if (first == nullptr || !first->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) {
    terrainRefusal_ = NoFirstMaterialReason(manager_, first);
    return false;
  }
  terrainRefusal_.clear();
  const PhysicsLockHold hold(PhysicsLock());
  RemoveTerrain();
  shape->setMargin(kTerrainMargin);
  shape->SetMaterial(&static_cast<BulletPhysicsMaterial*>(first)->Contact());
  auto object = std::make_unique<btCollisionObject>();
  object->setWorldTransform(transform);
  object->setCollisionFlags(collisionFlags);
  object->setActivationState(ISLAND_SLEEPING);
  auto controller = std::make_unique<TerrainController>(*this, entity, std::move(object), std::move(shape));
  controller->Record().layerMask = layerMask;
  controllers_.insert(controller.get());
  Enter(*controller, kStaticGroup, kStaticMask);
  if (entity != nullptr) controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  terrain_ = std::move(controller);
  ++terrainGeneration_;
  return true;
}

bool BulletWorld::AddLandscape(const LandscapeHeightGrid& grid, Entity* entity) {
  // An empty reason together with false means that there is no ground yet, not that the grid was
  // rejected.
  terrainRefusal_.clear();
  // A landscape with no heights yet has no ground to give a body.
  if (grid.GridWidth() <= 0 || grid.GridLength() <= 0) return false;
  const float cellSize = grid.CellSize();
  if (!std::isfinite(cellSize) || cellSize <= 0.0f) {
    terrainRefusal_ = "the height grid's cell size " + std::to_string(cellSize) + " is not a positive length";
    return false;
  }
  auto shape = std::make_unique<HeightfieldTerrainShape>(grid, manager_);
  // The horizontal axes are scaled by the cell size, so with cells of 2 a run of 100 cells spans
  // 200. The vertical scale of 1 takes the heights as they are, whereas AddTerrain passes a height
  // factor there.
  shape->setLocalScaling(btVector3(cellSize, 1.0f, cellSize));
  return AddTerrainBody(std::move(shape), entity, btTransform::getIdentity(), kLandscapeFlags, kLandscapeLayers);
}

bool BulletWorld::AddTerrain(Entity* terrain, int32_t layerMask) {
  terrainRefusal_.clear();
  if (terrain == nullptr) return false;
  TerrainEntityGrid* const grid = TerrainEntityGridOf(*terrain);
  if (grid == nullptr) return false;
  const float cellSize = grid->CellSize();
  const float factor = grid->HeightFactor();
  if (!std::isfinite(cellSize) || cellSize <= 0.0f || !std::isfinite(factor) || grid->GridWidth() <= 0 ||
      grid->GridLength() <= 0) {
    return false;
  }
  auto shape = std::make_unique<ZrnHeightfieldTerrainShape>(*grid, manager_);
  shape->setLocalScaling(btVector3(cellSize, factor, cellSize));
  const BodyPlacement placement = PlaceBody(terrain->GetTransform());
  return AddTerrainBody(std::move(shape), terrain, ToBullet(placement.unit), btCollisionObject::CF_STATIC_OBJECT,
                        static_cast<uint32_t>(layerMask));
}

}  // namespace zrn

namespace zrn {
namespace {

// The geometry's parts as elements, a layer mask other than -1 ANDed into
// each part's.
std::vector<GeometryElement> ElementsOf(const ObjectGeometry& geometry, int32_t layerMask) {
  std::vector<GeometryElement> elements;
  geometry.GetElements(elements);
  if (layerMask != -1) {
    // A part with mask 0x6 under a layer mask of 0x3 keeps 0x2. A mask of -1 has all bits set and
    // would change nothing, so the loop is skipped for it.
    for (GeometryElement& element : elements) element.layerMask &= layerMask;
  }
  return elements;
}

}  // namespace

PhysicsController* BulletWorld::CreateStaticBodyFromGeometry(Entity* entity, ObjectGeometry* geometry,
                                                             int32_t layerMask) {
  if (entity == nullptr || geometry == nullptr || geometry->PartCount() == 0) return nullptr;
  const std::vector<GeometryElement> elements = ElementsOf(*geometry, layerMask);
  PhysicsController* const made =
      CreateStaticBody(entity, elements.data(), static_cast<int32_t>(elements.size()));
  // The cast holds because CreateStaticBody makes a BulletController. The element list is a local
  // that ends with this call, so the controller is given the geometry itself to keep.
  if (made != nullptr) static_cast<BulletController*>(made)->KeepGeometry(*geometry);
  return made;
}

PhysicsController* BulletWorld::CreateDynamicBodyFromGeometry(Entity* entity, ObjectGeometry* geometry, float mass,
                                                              int32_t layerMask) {
  if (entity == nullptr || geometry == nullptr || geometry->PartCount() == 0) return nullptr;
  const std::vector<GeometryElement> elements = ElementsOf(*geometry, layerMask);
  // The geometry's centre is used as the centre of mass, so a geometry centred away from the
  // origin gets the controller with an offset. Null comes back for a refused mass or an entity
  // that already has a controller, and the geometry is then not kept.
  PhysicsController* const made = CreateDynamicBody(entity, elements.data(), static_cast<int32_t>(elements.size()),
                                                    geometry->Centre(), mass);
  if (made != nullptr) static_cast<BulletController*>(made)->KeepGeometry(*geometry);
  return made;
}

}  // namespace zrn
