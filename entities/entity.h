#pragma once
// The simulated world object: a typed object with its own simulation
// schedule (a period, an AI period and the time not yet simulated), a
// history of visual states it draws and sends between steps, a hierarchy
// parent it may hang on, its per-hit-point damage and the phases of its
// type's animated textures, and its place in the World's lists. Reference
// counted; the World's lists and Ref<Entity> holders own it, and it leaves
// the world only through SetDelete.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/base_plane.h"
#include "entities/entity_activity.h"
#include "entities/entity_visual_state.h"
#include "entities/entity_world.h"
#include "entities/target_minimal.h"
#include "network/manager/input_steppable.h"
#include "network/messages/network_id.h"
#include "objects/object_link.h"
#include "objects/object_variants.h"
#include "src/base_world/entity_flags.h"

class NetworkMessageUpdateVehicle;
class DamperOwner;
class EntityType;
class FSMEntity;
class LODShape;
class NetworkMessageContext;
class NetworkMessageFormat;
class NetworkMessageUpdatePositionVehicle;
class RemoteStatesHistory;

// The interface of entities whose model is animated; its only operation
// is the destructor.
class Animated {
 public:
  virtual ~Animated() = default;
};

// What the World's lists keep on an entity besides its list link: whether
// it waits in its list's clean-up queue, whether the running clean-up takes
// it out, its slot in the out list, and how many of the containers the id
// search covers hold it (and under which id), and the entity's link
// tracker, kept from its first search by id until it leaves those
// containers so that each search does not make the tracker anew. Only the
// World writes it.
// One contact of an entity's rigid body: where, the unit normal pointing
// out of the surface touched, the depth (or a weight), the kind (object,
// water, ground) and the object touched (null for the ground and water).
inline constexpr int32_t kObjectContact = 0;
inline constexpr int32_t kWaterContact = 1;
inline constexpr int32_t kGroundContact = 2;
struct EntityContact {
  Vector3 position;
  Vector3 normal;
  float depth = 0.0f;
  int32_t type = kGroundContact;
  Object* object = nullptr;
};

// The geometry-level properties of a model that give the volume its
// buoyancy divides by and the height a static entity stands above the
// surface; a model without them floats on nothing and has no offset.
inline constexpr const char* kBuoyancyVolumeProperty = "buoyancyvolume";
inline constexpr const char* kGroundOffsetProperty = "groundoffset";

struct EntityListBookkeeping {
  bool queued = false;
  bool takenOut = false;
  int32_t outSlot = -1;
  int32_t searchedIn = 0;
  int64_t indexedId = 0;
  Ref<TrackSoftLinks> searchTracker;
  // The entity's one exact target (MinimalTargetOf), made on first demand.
  Ref<TargetMinimal> minimalTarget;
};

// The recorded state of one step of a player-controlled entity.
struct StepStateRecord {
  int32_t step = -1;
  Matrix4 transform = kIdentityMatrix4;
  Vector3 speed;
  Vector3 angularVelocity;
};

// A received position waiting to be closed in on step by step: the
// received state, its time stamp and the errors still to be corrected.
struct PendingRemoteState {
  Matrix4 transform = kIdentityMatrix4;
  Vector3 speed;
  Vector3 angVelocity;
  int32_t time = 0;
  Vector3 posError;
  Vector3 speedError;
  Matrix3 orientationError{};
};

// The orientation correction's factor for the pending speed's and position
// error's squared lengths: 2.0, 1.3 and 1.5 above 25, 4 and 0.25 with no
// position error left, less with a larger error.
float RotationCorrectionFactor(float pendingSpeedSquared, float posErrorSquared);

// The ring of recorded step states, made on first use.
class StepStateHistory {
 public:
  static constexpr int32_t kCapacity = 1024;
  // A writer within two records of full drops the oldest first.
  void Record(const StepStateRecord& record);
  const StepStateRecord* Find(int32_t step) const;
  int32_t Count() const { return count_; }
  void Clear() { count_ = 0; first_ = 0; }

 private:
  std::array<StepStateRecord, kCapacity> records_{};
  int32_t first_ = 0;
  int32_t count_ = 0;
};

// The interpolation mode of visual states, the launch settings' (which
// "interpolation" 0, 1 and 2 make 7, 2 and 1; 2 by default); states
// are blended while it is at most 2. A mode set here holds for the
// process; -1 follows the start-up options again.
int32_t CurrentInterpolationMode();
void SetInterpolationMode(int32_t mode);
bool InterpolationEnabled();

// The global frame number the active-area cache is kept on.
int32_t CurrentEntityFrame();

class Entity : public ObjectTyped, public Animated, public SteppedEntity {
 public:
  // The deepest hierarchy chain a walk follows.
  static constexpr int kMaxHierarchyDepth = 32;
  // The most visual states kept, whatever the steps' lengths.
  static constexpr int kMaxHistoryStates = 64;
  // The hierarchy states.
  static constexpr uint8_t kNoParent = 0;
  static constexpr uint8_t kAttached = 1;
  static constexpr uint8_t kCarried = 2;

  // A null type is reported ("No type") and construction goes on with
  // empty per-type arrays.
  Entity(LODShape* shape, EntityType* type, const CreationRecord& record);
  ~Entity() override;

  EntityType* GetEntityType() const;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Entity || ObjectTyped::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Entity); }
  // An entity moves: a static body left where it was filed would stand in
  // the way. Each kind makes its own body (character controllers, falling
  // items, vehicles) when it needs one.
  bool CreatePhysicsBody(int32_t /*layer*/, const Matrix4& /*transform*/) override { return false; }

  // --- lists and deletion ---
  // The list that holds the entity (null: none) and the one it left when
  // its simulation was switched off.
  EntityList* List() const { return list_; }
  EntityList* LastList() const { return lastList_; }
  // The World's list bookkeeping.
  void SetList(EntityList* list) { list_ = list; }
  void SetLastList(EntityList* list) { lastList_ = list; }
  EntityListBookkeeping& ListBookkeeping() { return listBookkeeping_; }
  const EntityListBookkeeping& ListBookkeeping() const { return listBookkeeping_; }
  // In one of the World's sleeping sets; asking to go there; waiting in the
  // World's wake-up queue.
  bool IsSleeping() const { return sleeping_; }
  void SetSleeping(bool sleeping) { sleeping_ = sleeping; }
  bool IsQueuedToSleep() const { return queuedToSleep_; }
  void SetQueuedToSleep(bool queued) { queuedToSleep_ = queued; }
  bool IsWaking() const { return wakeUp_; }
  void SetWaking(bool waking) { wakeUp_ = waking; }
  // Asks to leave its list for a sleeping set at the list's next clean-up.
  void RequestSleep();
  // A listed entity queues itself in its list; a sleeping one that no list
  // holds leaves its sleeping set through the World's moving-out list.
  void RequestMoveOutOrDelete();
  // The list codes of the last list and of the list.
  int32_t GetListType() const;
  int32_t GetListType2() const;
  // Deletes the entity from the world: detached first when it is attached
  // to a parent, then deleted (an inventory entity with everything it
  // holds), and taken out of the World's lists and grid.
  void DeleteFromWorld();
  // Requests deletion once: OnDelete, then DoSetDelete.
  void SetDelete();
  void DoSetDelete();
  bool IsMarkedDeleted() const { return IsDeleted(); }
  // Tells the ambient controller.
  void OnDelete() override;
  // The deletion step of DeleteFromWorld: the network object destroyed;
  // inventory entities delete their contents too.
  virtual void DeleteWithContentsOrDestroy() { DestroyObject(); }
  virtual void SetSimulationDisabled(bool disable);
  // The damper positions of a vehicle with dampers; null for the others.
  virtual const DamperOwner* GetDamperOwner() const { return nullptr; }
  // The controller class whose bindings steer the entity: "Characters" in
  // general, "Ground" for cars, tanks and motorcycles, "Aircraft" for what
  // flies.
  virtual const char* GetControllerClassName() const { return "Characters"; }
  bool SimulationDisabled() const { return simulationDisabled_; }
  bool DisablePending() const { return disablePending_; }
  bool EnablePending() const { return enablePending_; }
  void SetSimulationSwitchable(bool switchable) { simulationSwitchable_ = switchable; }
  bool SimulationSwitchable() const { return simulationSwitchable_; }
  // The World's side of the switch, once it carried a request out.
  void CompleteDisable() { simulationDisabled_ = true; disablePending_ = false; }
  void CompleteEnable() { simulationDisabled_ = false; enablePending_ = false; }
  // The controller is told it drives the entity (null: none).
  virtual void SetAmbient(AmbientController* ambient) {
    ambient_ = ambient;
    if (ambient != nullptr) ambient->OnAttach(*this);
  }
  bool HasNoAmbient() const { return ambient_ == nullptr; }
  AmbientController* Ambient() const { return ambient_; }
  // Run when the entity joins a list, and on a fast entity before and
  // after the frame's steps.
  virtual void PreSimulate() {}
  virtual void PostSimulate() {}
  // Run once the entity is filed in one of the World's lists.
  virtual void OnAddedToList() {}
  // Run on every listed entity when the World is reset, when the entity
  // moves into the World's out list, and when it leaves the World.
  virtual void OnWorldReset() {}
  virtual void OnMovedOut() {}
  virtual void OnRemovedFromWorld() {}
  // Characters and the other AI entities sleep in a set of their own and
  // wake into the slow lists.
  virtual bool IsEntityAI() const { return false; }
  virtual void ReleaseLinks() {}
  virtual void AfterControlledStep() {}
  virtual const char* GetCategoryName() const { return "Characters"; }
  virtual void SetVarName(const RString& name) {}
  const RString& GetVarName() const { return varName_; }
  // False on the dedicated server, which has no scene camera to be near.
  // Visible when the engine entity is and the entity has a model.
  virtual bool IsVisibleModel() const;
  bool IsNearCamera(float distance) const { return false; }
  bool IsNearCamera(const Vector3& point, float distance) const { return false; }
  bool ActivityControlsEntity() const;
  // False, one line, once the entity runs kMaxEntityActivities.
  bool AddActivity(Ref<EntityActivity> activity);
  int32_t ActivityCount() const { return activities_.Size(); }
  // Every activity is released.
  void ClearActivities() { activities_.Clear(); }
  EntityActivity* GetActivity(int32_t index) const { return activities_[index].Get(); }

  // --- network identity ---
  void SetNetworkId(const NetworkId& id) override { networkId_ = id; }
  // A map object's is the object's own.
  NetworkId GetNetworkId() const override;
  // Final, so that the World's passes read the flag without a call.
  bool IsLocal() const final { return local_; }
  void SetLocal(bool local) final { local_ = local; }
  int32_t GetNMType(int32_t updateClass) const override;
  // The items of an entity's format for the update class, in wire order:
  // the object's own first (the id items for creation and the step state),
  // then the entity's; another class gets the object's items only. Derived
  // kinds call it first and append theirs.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // The update classes in both directions; every successful transfer
  // raises the network update event.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // The game time less the time not yet simulated (the carrying parents' included).
  int32_t GetNetworkTime() const override;
  void DestroyObject() override;
  // The entity's archive entries (entity_archive.cpp); the first failing
  // entry ends it with its code.
  LSError Serialize(ParamArchive& archive) override;
  // The second pass of a load without the entity's archive class, when the
  // first found none of the members that pass reads: true when done so,
  // with the same result as that pass; false when the pass needs the
  // archive. A kind whose Serialize reads on the second pass answers false.
  virtual bool FinishLoadWithoutArchive();
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The general class's own terms added to `error`, for a record already
  // known to be a vehicle's: a derived kind that has its record in hand
  // weighs the whole chain without asking each level for it again.
  float AddGeneralError(float error, const NetworkMessageUpdateVehicle& message) const;
  float CalculateInitialError(int32_t updateClass) const override;
  // What a remote owner may send: finite states inside the world at sane
  // speeds (the orientation made orthonormal), phases that are numbers,
  // never damage.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;
  // 0x40 when moved since the last position sent, 0x20 in the world.
  int32_t CurrentPosFlags() const;
  // Whether the transform may carry a scale (a flag derived classes set);
  // such an object may send and receive the all-zero "no orientation".
  bool HasScalableTransform() const { return (Flags() & zrn::EntityFlags::kScaledTransform) != 0; }
  bool MovedFlag() const { return movedFlag_ != 0; }
  void ClearMovedFlag() { movedFlag_ = 0; }

  // --- hit points and damage (entity_hit_points.cpp) ---
  const AutoArray<float>& HitPoints() const { return hit_; }
  float GetHitValue(int32_t index) const { return hit_[index]; }
  // The hit point's damage with the whole object's past 0.8 dragging it up:
  // both reach 1 together. An index outside the hit points gives the
  // whole object's part only.
  float GetHitPointDamage(int32_t index) const;
  bool IsHitPointBroken(int32_t index) const { return GetHitPointDamage(index) >= 0.9f; }
  // The largest hit point damage, never below 0.
  float GetMaxHitValue() const;
  // Stores a hit point's damage (at most 1); with events, crossing 0.5 or
  // 0.7 raises OnHitPointDamaged once and reaching 1 starts the hit point's
  // destruction effects.
  void ChangeHit(Object* source, int32_t index, float value, bool events);
  // As given, without limit or events.
  void SetHitValueRaw(int32_t index, float value);
  // Raises hit points to what their "depends" expressions give.
  void UpdateDependentHitPoints(Object* source);
  // Spreads a hit at the model-space position over the hit points by
  // distance into the result; the share of the damage the whole object takes.
  float DistributeHitPointDamage(DoDamageResult& result, const Vector3& position, float damage, float radius,
                                 const Entity* hitting, int32_t component);
  // The same for a hit on a known fire-geometry component.
  float DamageByComponent(DoDamageResult& result, int32_t component, float damage) const;
  // Applies a computed result: the whole object's part, then each listed
  // hit point, then the dependent hit points.
  void ApplyDamage(const DoDamageResult& result, Object* source, const RString& ammo, bool flag);
  void ApplyDamageResultNow(const DoDamageResult& result, Object* shooter, ObjectType* ammo) override;
  // The whole object's damage and, when asked, every hit point's.
  void SetDamageValue(float value, bool hitPointsToo);
  // The object's repair, then no hit point above the whole object's damage
  // and the effects of hit points no longer destroyed gone.
  void AdjustDamage(float amount);
  void Repair(float amount) override;
  // Full repair: hit points 0, their effects gone, the history cut.
  void ResetDamage() override;
  // Starts a destroyed hit point's effects at the entity.
  void StartHitPointEffects(Object* source, int32_t index);
  Object* HitPointEffect(int32_t index) const { return hitEffects_[index].Get(); }
  // Whether hits may damage the entity at all (the AI's "allowDamage").
  virtual bool AllowsDamage() const { return true; }

  // --- per-type state ---
  const AutoArray<float>& AnimatedTexturePhases() const { return animatedTexturePhases_; }
  int32_t TargetSide() const { return targetSide_; }
  void SetTargetSide(int32_t side) { targetSide_ = side; }
  const std::array<float, 4>& GetUserColor() const { return userColor_; }
  bool IsOnLand() const { return landContact_; }
  void SetLandContact(bool contact) { landContact_ = contact; }
  bool IsInWater() const { return waterContact_; }
  void SetWaterContact(bool contact) { waterContact_ = contact; }
  Time ImpactQuietUntil() const { return impactQuietUntil_; }
  const Matrix3& InvAngInertia() const {
    SettleInertia();
    return invAngInertia_;
  }
  virtual int32_t MaxPrecisionLevel() const { return 3; }
  virtual int32_t MinPrecisionLevel() const { return 0; }

  // --- visual states ---
  // Inline: the animation steps of every animated entity read it.
  EntityVisualState& CurrentState() const { return static_cast<EntityVisualState&>(StoredVisualState()); }
  // The state drawn at the delay behind the present, as last refreshed
  // (made from the current state on first need).
  EntityVisualState& RenderState();
  int32_t HistoryCount() const { return visualStateHistory_.Size(); }
  EntityVisualState& HistoryState(int32_t index) const { return *visualStateHistory_[index]; }
  float GetVisualStateDelay() const { return visualStateDelay_; }
  float VisualStateDelayUsed() const { return visualStateDelayUsed_; }
  void AgeVisualStates(float deltaT);
  float GetTimeAhead() const;
  void FindRenderPosition(int32_t& index, float& factor);
  void UpdateRenderVisualState();
  // The render state brought up to date from the history first, as what
  // reads "the visible position" expects (nothing draws on a server, so
  // nothing else refreshes it).
  EntityVisualState& GetRenderVisualState() {
    UpdateRenderVisualState();
    return RenderState();
  }
  EntityVisualState& FutureVisualState() const { return CurrentState(); }
  float GetRenderTimeLag() const;
  float GetStateTimeLag(const ObjectVisualState& state) const;
  // For a positive lag the render state, or the current state while the
  // render state has never been made; else the current state.
  virtual const ObjectVisualState& GetVisualStateForLag(float lag) const;
  virtual void OnMoved();
  void ResetStateHistory() override { OnMoved(); }
  void ResetRemoteState();
  virtual bool InterpolateRemoteState(float deltaT, EntityVisualState& target);
  // The history of received states; made by the network side on first use.
  void SetRemoteStatesHistory(std::unique_ptr<RemoteStatesHistory> history);
  RemoteStatesHistory* GetRemoteStatesHistory() const { return remoteStatesHistory_.get(); }
  void SetPendingRemoteTransform(const Matrix4& transform);
  const Matrix4* PendingRemoteTransform() const {
    return pendingRemote_ != nullptr ? &pendingRemote_->transform : nullptr;
  }
  const PendingRemoteState* PendingRemote() const { return pendingRemote_.get(); }
  // The pending record, made when there is none (a client's own correction
  // of an entity it simulates fills it whole).
  PendingRemoteState& MakePendingRemote() {
    if (pendingRemote_ == nullptr) pendingRemote_ = std::make_unique<PendingRemoteState>();
    return *pendingRemote_;
  }
  // The received transform is used up; the history stays.
  void ClearPendingRemoteTransform() { pendingRemote_.reset(); }
  // One step towards the received state, then the current speed is the target's.
  void ApplyRemoteState(float deltaT, EntityVisualState& target);
  void SmoothRemoteState(float deltaT, EntityVisualState& target);
  // The received orientation and position as the entity's transform; a
  // scalable object's all-zero orientation keeps the target's.
  Matrix4 ComposeRemoteTransform(const Matrix3& orientation, const Vector3& position,
                                 const EntityVisualState& target) const;
  // --- the rigid body (entity_rigid_body.cpp) ---
  // Integrates the forces of a step: the force and its friction per axis
  // of the model (friction never reverses the motion), the torque and its
  // friction per axis of the momentum, the accumulated impulses (x the
  // impulse factor); a speed below inverse mass x rest force x dt stops,
  // and with a model so does a spin about the up axis below half that.
  // smooth takes the acceleration from the last 16 steps.
  void ApplyForces(float deltaT, const Vector3& force, const Vector3& torque, const Vector3& friction,
                   const Vector3& angularFriction, float restForce, bool smooth);
  // The step of a free thing: force, torque and impulses, then each
  // contact's normal and friction parts taken off the point's velocity
  // (weights scaled to a sum of at most 1), the spin damped by them.
  void ApplyForcesWithContacts(float deltaT, const Vector3& force, const Vector3& torque,
                               const EntityContact* contacts, int32_t count);
  // Writes {speed change, dt} into the ring of 16 and sets the state's
  // acceleration to the ring's summed change over its summed time.
  void SmoothAcceleration(EntityVisualState& state, const Vector3& previousSpeed, float deltaT);
  void ApplyImpulse(const Vector3& force, const Vector3& torque);
  void ApplyImpulseAtPoint(const Vector3& impulse, const Vector3& point);
  void ApplyAccumulatedImpulses();
  // Accumulates an impulse for the next step; nothing for a static entity,
  // for one negligible in both parts or not finite.
  void AddImpulse(const Vector3& force, const Vector3& torque);
  // Accumulates it, handing it to the physics body at once when there is one.
  void DoAddImpulse(const Vector3& force, const Vector3& torque);
  // A remote copy tells its owner first; then applied here.
  void AddOrApplyImpulse(const Vector3& force, const Vector3& torque);
  const Vector3& ImpulseForce() const { return impulseForce_; }
  const Vector3& ImpulseTorque() const { return impulseTorque_; }
  // A body at rest lets the impulses it got go unapplied.
  void ClearImpulses() {
    impulseForce_ = Vector3{};
    impulseTorque_ = Vector3{};
  }
  Vector3 PointVelocity(const Vector3& point) const;
  // The velocity change at the point the impulse there would cause.
  Vector3 ImpulseResponse(const Vector3& point, const Vector3& impulse) const;
  // The contacts of the entity's geometry at the transform with the objects
  // around (unless skipped) and with the ground and the sea; sets the
  // object, land and water contact flags.
  void GatherContacts(std::vector<EntityContact>& out, const Matrix4& transform, float above, bool skipObjects);
  // The support and buoyancy of a free thing's contacts: the force and
  // torque they give, the offset that lifts it out of deep contacts and
  // the contacts with their weights as depths.
  void ThingContactForces(const EntityContact* contacts, int32_t count, std::vector<EntityContact>& out,
                          const Matrix4& transform, Vector3& offset, Vector3& force, Vector3& torque) const;
  // The transform dt ahead: turned about the centre of mass by the angular
  // velocity, moved by the speed.
  Matrix4 PredictTransform(float deltaT) const;
  // The model-space point under the origin where the model's base plane
  // crosses its vertical axis; a static entity answers as an object.
  Vector3 GetLowestPoint() const;
  Vector3 GetLandContactOffset() const override;
  // Places the transform on the highest walkable surface at its x and z,
  // whatever its height (above the sea unless ignoreWater): upright for models that ask for it, else
  // tilted to the terrain's normal, the model's base plane on the surface.
  virtual void PlaceOnSurface(Matrix4& transform, bool ignoreWater) const;
  virtual void PlaceOnSurfaceIgnoringWater(Matrix4& transform) const { PlaceOnSurface(transform, true); }
  void PlaceOnSurfaceAboveWater(Matrix4& transform) const { PlaceOnSurface(transform, false); }
  bool HasObjectContact() const { return objectContact_; }
  int32_t AccelerationRingIndex() const { return accelerationRingIndex_; }
  // With a model, the inverse inertia and the momentum follow the
  // orientation; they are worked out when first read (a body the physics
  // world moves sets its velocity each step and seldom reads them).
  void SetAngularVelocity(const Vector3& angularVelocity, const Matrix3& orientation);
  // An entity that comes to rest turns no more.
  void ClearAngularMotion() {
    SettleInertia();
    angVelocity_ = Vector3(0.0f, 0.0f, 0.0f);
    angMomentum_ = Vector3(0.0f, 0.0f, 0.0f);
  }
  const Vector3& AngularVelocity() const { return angVelocity_; }
  const Vector3& AngularMomentum() const {
    SettleInertia();
    return angMomentum_;
  }
  // The velocity follows the momentum through the inverse inertia.
  void SetAngularMomentum(const Vector3& momentum) {
    SettleInertia();
    angMomentum_ = momentum;
    angVelocity_ = invAngInertia_ * momentum;
  }
  virtual void SetSpeed(const Vector3& speed) { CurrentState().SetSpeed(speed); }
  virtual void SetModelSpeed(const Vector3& speed) { CurrentState().SetModelSpeed(speed); }
  Vector3 ScriptGetSpeed() const override { return CurrentState().Speed(); }
  Vector3 ScriptGetModelSpeed() const override { return CurrentState().ModelSpeed(); }

  // --- scheduling ---
  float SimulationPrecision() const { return simulationPrecision_; }
  float SimulationPrecisionAI() const { return simulationPrecisionAI_; }
  float SimulationSkipped() const { return simulationSkipped_; }
  float SimulationAISkipped() const { return simulationAISkipped_; }
  void SetSimulationPrecision(float seconds) { simulationPrecision_ = seconds; }
  void SetSimulationPrecisions(float sim, float ai) {
    simulationPrecision_ = sim;
    simulationPrecisionAI_ = ai;
  }
  void SetSimulationPrecisionAI(float seconds) { simulationPrecisionAI_ = seconds; }
  void SetSecondaryPrecisions(float delay) { visualStateDelay_ = visualStateDelayUsed_ = delay; }
  void RequestSimulateNow() { simulateNow_ = true; }
  bool SimulateNowRequested() const { return simulateNow_; }
  int32_t ListIndex() const { return listIndex_; }
  // Asks the processor for what the World's passes read of the entity, so
  // that a walk over a list can fetch the entities ahead of the one it steps.
  void PrefetchPassState() const { __builtin_prefetch(&list_); }
  void SetListIndex(int32_t index) { listIndex_ = static_cast<uint8_t>(index); }
  void RandomizeSimulationTime();

  void SimulateOptimized(float deltaT, int32_t listIndex);
  void SimulateOptimizedOrRest(float deltaT, int32_t listIndex);
  void SimulateRest(float deltaT, int32_t listIndex);
  void SimulateFastOptimized(float deltaT, int32_t listIndex);
  void SimulateFastRest(float deltaT, int32_t listIndex);
  void SimulateAIOptimized(float deltaT, int32_t listIndex);
  void SimulateAIRest(float deltaT, int32_t listIndex);
  // One step: the engine frame events around ageing, the accounting and Simulate.
  void SimulateStep(float deltaT, int32_t listIndex);
  virtual bool IsInActiveArea(int32_t listIndex);
  // The area the entity asked for (an empty one when it never asked).
  const AreaRequest& ActiveAreaRequest() const;
  virtual void Simulate(float deltaT, int32_t listIndex);
  virtual void SimulateAI(float deltaT, int32_t listIndex);
  // Whether the base's AI step would run nothing: no activity and no state
  // machine was ever made. A class with its own AI step may skip the base's.
  bool AIStepIsIdle() const { return activities_.Size() == 0 && fsm_ == nullptr; }
  // Steps every animation source of the type, then the animated bounds;
  // true when a source still moves. The frame's step calls it only for
  // types with sources or a bounding selection.
  virtual bool AnimateControllers(float deltaT, int32_t listIndex);
  // Whether the entity is a player character with a step of its own.
  virtual bool IsPlayerCharacter() const { return false; }
  // --- the player character (game/characters/player) ---
  bool IsVornPlayer() const { return IsKindOf(NetworkObjectKind::VornPlayer); }
  // full: a step of the player's input (the input replay's fixed step);
  // otherwise an animation-only step of the World's pass.
  virtual void SimulatePlayerCharacter(float deltaT, bool full) {}
  virtual bool HasActivePhysics() const { return false; }
  virtual bool SimulatesWithInput() const { return true; }
  void SimulatePlayerStep(float deltaT, int32_t listIndex);
  void StepToInputStep(int32_t player, int32_t count);
  void CountToInputStep(int32_t player, int32_t count);
  int32_t GetPrecisionLevel(const Vector3* positions, int32_t count);
  // The precision class the World files the entity under for these
  // observers; its precision level unless a subclass knows better.
  virtual int32_t GetPrecision(const Vector3* observers, int32_t count);
  void ResetStepCounting();
  int32_t SimulationStepCounter() const { return simulationStep_; }
  StepStateHistory* GetStepStateHistory() const { return stepStateHistory_.get(); }
  // Made when the entity becomes the player-controlled one.
  StepStateHistory& MakeStepStateHistory();

  // SteppedEntity: the replay of a player's networked input.
  int32_t StepCounter() const override { return simulationStep_; }
  void SetStepCounter(int32_t step) override { simulationStep_ = step; }
  void ContinueStepCountingAt(int32_t step) override;
  void SimulateStep() override;
  float FixedStepSeconds() const override { return simulationPrecision_; }
  bool IsSteppedByPlayer(int32_t player) const override { return true; }
  bool ControllerSendsState() const override { return HasActivePhysics(); }
  void SendBacktrackingState(int32_t player) override;
  void SetInputViewLagMs(int32_t lagMs) override { inputViewLagMs_ = lagMs; }
  int32_t InputViewLagMs() const { return inputViewLagMs_; }
  // A player's object or surface action (types 97 and 98) goes through the
  // checks of the object action requests; the other types through the one
  // offer check of the entity actions, for the player's own person. An
  // action on a crewed vehicle is a vehicle action.
  ActionStart StartAction(int32_t player, const InputAction& action, bool vehicleActionTaken) override;

  // --- hierarchy ---
  uint8_t HierState() const { return hierState_; }
  // The parent the link resolves to; null when there is none.
  Entity* HierParent() const;
  void SetHierarchyParent(Entity* parent);
  void AttachToParent(Entity* parent);
  void SetCarriedBy(Entity* parent);
  void MarkCarried() { hierState_ = kCarried; }
  void AttachOrRelink(Entity* parent);
  void ClearHierState() { hierState_ = kNoParent; }
  bool IsHierarchyRoot() const { return hierState_ == kNoParent; }
  // The top of the chain of parents (the entity itself without one).
  Entity* HierarchyRoot();
  // The attachment points an entity offers its occupants; none here.
  virtual int32_t GetAttachmentCount() const { return 0; }
  // The occupant of point i and, through transform, the point's world
  // transform at the time lag; null for an empty point.
  virtual Entity* GetAttachment(int32_t index, float lag, Matrix4& transform) const { return nullptr; }
  // The entities held in this one's inventory (its slots and cargos, not
  // deeper), which belong to its network hierarchy as its crew does;
  // none at this level.
  virtual void VisitInventoryChildren(const std::function<void(Entity&)>& visit) const {}
  Matrix4 GetWorldTransform(const ObjectVisualState& state) const;
  Matrix4 GetInvWorldTransform(const ObjectVisualState& state) const;
  Vector3 GetWorldSpeed() const;
  Vector3 GetWorldPosition(const ObjectVisualState& state) const;

  // --- what the server's replication reads ---
  // Where the entity is through its hierarchy; every entity is filed by it.
  Vector3 ReplicationPosition() const override { return GetWorldPosition(CurrentState()); }
  bool Tracked() const override { return true; }
  ReplicationKind Kind() const override { return ReplicationKind::Entity; }
  // The parent while the entity hangs on one; null at the root.
  NetworkObject* HierarchyParent() const override;
  // The entity, then breadth first the occupants of the attachment points
  // below it, each once.
  void VisitHierarchy(const std::function<void(NetworkObject&)>& visit) override;
  // Its last and present list codes, its disabled simulation and its
  // hierarchy mode, as its creation carries them.
  EntityListState EntityLists() const override;

  // --- the entity's own hooks, with their defaults ---
  // The physics component's value; 1 without one.
  virtual float GetPhysicsValue() const { return 1.0f; }
  virtual std::array<float, 5> GetDefaultFloats() const { return {0.0f, 0.0f, 0.3f, 0.3f, 0.0f}; }
  // A received update changed animation phases (each, then once for all).
  virtual void OnAnimationPhaseChanged(int32_t animation) {}
  virtual void OnAnimationPhasesChanged() {}
  // Tells the physics body the new transform.
  virtual void OnTransformChanged();
  virtual void OnNetworkCreated() {}
  // Asked of the new damage value of a hit point (-1 the whole object)
  // before it is stored: true, with the value a handler chose, when one
  // took it over.
  virtual bool HandleDamage(int32_t hitPoint, float value, Object* source, const RString& ammo, bool flag,
                            float& handled) {
    return false;
  }
  // What a destroyed hit point's effects burn with; 0 for a plain entity.
  virtual float GetDestructionValue() const { return 0.0f; }
  virtual void OnImpulse(const Vector3& force, const Vector3& torque) {}
  virtual void OnDamaged() {}
  virtual void OnHitPointDamaged(int32_t hitPoint) {}
  virtual bool UsesNetworkSmoothing() const { return false; }
  virtual bool SmoothsWhenStill() const { return true; }
  virtual void OnRemoteStateQueued() {}
  // Transports jump a mostly vertical error rather than smooth it.
  virtual bool IsTransport() const { return false; }
  void SetObjectContact(bool contact) { objectContact_ = contact; }
  // Where the sent position lies from the origin.
  virtual Vector3 GetReferencePointOffset(const Matrix3& orientation) const { return {}; }
  virtual void Sound(bool cameraEntity, float deltaT) {}
  // Whether a drawn frame keeps the entity among those near the camera
  // position; only aircraft, seen from afar, answer for themselves.
  virtual bool IsInRange(const Vector3& position, float distance) const { return false; }
  // "htMin", "htMax", "afMax", "mfMax", "mFact", "tBody": the type's when
  // it has all six, else the model's.
  std::array<float, 6> GetThermalParameters() const;
  // The dedicated server's visibility: the engine entity's flag.
  bool IsVisibleOnServer() const;
  Vector3& GetSpeedRef() { return CurrentState().SpeedRef(); }

  // --- animation and animated bounds (entity_animation.cpp) ---
  // Every animation source of the type resets itself on the entity.
  void ResetAnimationSources();
  // The phase of the type's first source of the name (case ignored); 0
  // when none has it.
  float GetAnimationSourcePhase(const char* name) const;
  // The wanted phase of every source of the name, marking the general
  // update class.
  void SetAnimationSourcePhase(const char* name, float phase);
  // The current phase of the pair at the user index.
  void SetUserPhase(int32_t index, float phase);
  // From the animated points of the type's bounding selection: the box
  // 2.5 % larger on each side, the radius 1.05 x the farthest point.
  void UpdateAnimatedBounds();
  // Out of the frame's step: most entities have no animated texture.
  [[gnu::noinline]] void StepAnimatedTextures(const EntityType* type, float deltaT);
  // Bounds the scripts give: stored as given.
  void SetClippingInfo(const Vector3& minimum, const Vector3& maximum, float radius);
  // The box, and as radius the length of the larger corner per axis.
  void SetCollisionBox(const Vector3& minimum, const Vector3& maximum);
  // The box set for the entity when neither corner is zero, else the
  // model's.
  bool GetCollisionBox(ObjectBox& box) const override;
  float AnimatedRadius() const { return animatedRadius_; }
  const Vector3& AnimatedMinimum() const { return animatedMin_; }
  const Vector3& AnimatedMaximum() const { return animatedMax_; }
  // The bone of the model's skeleton; -1 without a model or skeleton.
  int32_t GetBoneIndex(const char* name) const;
  // For each bone the ragdoll names, its current and previous transform
  // at the bone's index; false (nothing written) without a skeleton model
  // or a type.
  bool GetRagdollBoneTransforms(AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous,
                                const AutoArray<RString>& ragdollBones) const;
  // An animator entity that steps this one's animations until they rest,
  // filed with the World's animals.
  Ref<Entity> CreateAnimator();
  // The animator's hooks: the animations came to rest; the animation's sound.
  virtual void OnAnimationFinished() {}
  virtual void AnimationSound(bool cameraEntity, float deltaT, Entity& owner) {}

  // The animated textures' and bones' pose and the hit points' damage
  // textures, then the object's own animation of the level.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  Matrix4 GetBoneTransform(int32_t level, int32_t bone) const override;
  // The same as the animations pose the bone in that visual state.
  Matrix4 GetBoneTransformIn(const ObjectVisualState& state, int32_t level, int32_t bone) const;
  Vector3 AnimatePoint(int32_t level, int32_t point) const override;
  bool IsPointAnimated(int32_t level, int32_t point) const override;
  bool IsAnimated(int32_t level, bool shadowPass) const override;
  void ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                            float scale) const override;
  float GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state,
                               int32_t flags) const override;
  float GetAnimatedRadius(int32_t level) const override;
  bool GetAnimatedBox(ObjectBox& box) const override;
  int32_t GetAnimationDemand(int32_t level) const override;
  // The skinning matrices of the level from the type's animations; false
  // (reported) for a level without a skeleton.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
  // The wound state each hit point shows: 2 for all at total damage 1, else
  // 1 for each hit point damaged 0.5 or more, else 0.
  int32_t WoundStateOf(int32_t hitPoint) const;

  // --- what other layers ask, with their defaults ---
  // The landscape's physics step took the entity's body out of the world:
  // with true for a body of the world's ragdoll set, else with the flag the
  // entity keeps for it (BodyRemovalFlag).
  virtual void OnPhysicsBodyRemoved(bool /*flag*/) {}
  bool BodyRemovalFlag() const { return bodyRemovalFlag_; }
  void SetBodyRemovalFlag(bool flag) { bodyRemovalFlag_ = flag; }
  virtual float GetClutterInfluence() const { return 0.0f; }
  // Whether the entity presses down the ground clutter around the camera
  // (centre, radius): the radius of its push around the point it writes;
  // 0, writing nothing, for none.
  virtual float GetClutterInfluence(const Vector3& centre, float radius, Vector3& point) const { return 0.0f; }
  // How the entity pushes one clutter instance (its position and radius)
  // within that push: the push vector it writes, and the strength it
  // returns; zeros for none.
  virtual float GetClutterBend(float& x, float& z, const Vector3& instance, float instanceRadius) const {
    x = 0.0f;
    z = 0.0f;
    return 0.0f;
  }
  virtual float PredictRadius() const { return GetRadius(); }
  virtual float GetBendingAmount() const { return 0.0f; }
  virtual Vector3 GetBendingOffset() const { return {}; }
  virtual void Deanimate() {}

  // --- configuration scripts and state machines (entity_script_events.cpp,
  // entity_fsm_slots.cpp) ---
  // Runs a text beginning with "script:" (case ignored) as statements with
  // "_this" the entity; any other text does nothing.
  void OnScriptEvent(const char* text);
  // The number such a text's expression gives (0 when it gives nothing);
  // the lowest float for a text without the prefix.
  float OnScriptEventValue(const char* text);
  int32_t FSMSlotCount() const { return fsm_ != nullptr ? static_cast<int32_t>(fsm_->slots.size()) : 0; }
  // The machine in the slot; null for an empty slot or none.
  FSMEntity* FSMInSlot(int32_t slot) const;
  // A new machine of the type's machine index in the slot, unless the
  // slot already runs that one; a slot beyond the most is refused.
  void CreateFSM(int32_t slot, int32_t machine);
  // Deletes the slot's machine; "Cannot delete FSM, no FSM in slot" for none.
  void DeleteFSM(int32_t slot);
  // Steps every machine; a finished one is deleted and its slot emptied.
  void UpdateFSMs();

 protected:
  // The step of networked input at the list index the input uses.
  void RunInputStep();
  // Simulate's own part, given the entity's type: a derived class that
  // keeps its type beside its other per-frame fields passes it, sparing
  // the read of the base's.
  void SimulateWithType(const EntityType* type, float deltaT, int32_t listIndex);
  // The active-area test over the entity's cells widened by `margin` grid
  // cells on every side (an area of no cells stays none).
  bool IsAreaActiveWidened(int32_t margin);

 private:
  // The parent a hierarchy request may take; false (reported) for the
  // entity itself or a parent whose chain leads back to it.
  bool AcceptsParent(const Entity* parent) const;
  // The parent's attachment point this entity occupies, else the parent's
  // own world transform for the lag; false without a resolved parent.
  bool ParentTransform(const ObjectVisualState& state, Matrix4& transform, int depth, const Entity& origin) const;
  Vector3 WorldSpeedAt(int depth, const Entity& origin) const;
  void RefileUnderRoot();
  // Hands a deleted or leaving entity to the World: queued in its list
  // (unless a switch-off waits there already), with the disabled entities
  // when its simulation is off, else out of its sleeping set.
  void RefileInWorld();
  bool MaySimulate(int32_t listIndex);
  // One damage value and one effect link per hit point of the type.
  void FitHitPointsToType();
  // A load's motion state from the transform, speed and angular momentum
  // read (the acceleration ring cleared on the first pass only).
  void SettleLoadedMotion(bool firstPass, const Vector3& speed);
  // present: whether a load's archive holds the member (unused when saving).
  LSError SerializeHitEffects(ParamArchive& archive, bool present);
  LSError SerializeAmbient(ParamArchive& archive, bool present);
  LSError SerializeActivities(ParamArchive& archive, bool present);
  int32_t TransferHits(NetworkMessageContext& context);
  void TransferGeneral(NetworkMessageContext& context);
  void ApplyReceivedPhases(const AutoArray<float>& received);
  void TransferPosition(NetworkMessageContext& context);
  void TransferBacktracking(NetworkMessageContext& context);
  int32_t TransferCreation(NetworkMessageContext& context);
  void ReadRemotePosition(const NetworkMessageUpdatePositionVehicle& message);
  void ReportDeepHierarchy() const;
  void LinkParent(Entity* parent);
  void StartTypeFSM();
  // Deletes the machine, or keeps it to the end of the running step.
  void RetireFSM(std::unique_ptr<FSMEntity> machine);

  float visualStateDelayUsed_ = 1.0f / 15.0f;
  float visualStateDelay_ = 1.0f / 15.0f;
  // The newest state and the few older ones the delay needs fit inside the
  // entity: making one allocates no separate block for them.
  static constexpr int kInlineHistoryStates = 4;
  AutoArray<Ref<EntityVisualState>,
            MemAllocLocal<Ref<EntityVisualState>, kInlineHistoryStates, HalvingArrayGrowth>>
      visualStateHistory_;
  // Null until first needed.
  Ref<EntityVisualState> renderVisualState_;
  std::unique_ptr<PendingRemoteState> pendingRemote_;
  std::unique_ptr<RemoteStatesHistory> remoteStatesHistory_;
  std::unique_ptr<StepStateHistory> stepStateHistory_;
  int32_t simulationStep_ = -1;
  int32_t inputViewLagMs_ = 0;
  // Kept for the derived classes.
  int32_t derivedCounter_ = 0;
  Time derivedStamp_;
  // Read by every frame's step: kept side by side.
  AmbientController* ambient_ = nullptr;
  AutoArray<float> animatedTexturePhases_;
  EntityList* lastList_ = nullptr;
  // What the World's passes read of every entity each frame, side by side.
  EntityList* list_ = nullptr;
  bool local_ = true;
  bool sleeping_ = false;
  bool queuedToSleep_ = false;
  bool wakeUp_ = false;
  float simulationPrecision_ = 1.0f / 15.0f;
  // --- the player character's steps ---
  // A player's input stepped the character since the World's last pass
  // over it; that pass then has nothing left to animate.
  bool inputStepSinceWorldPass_ = false;
  float simulationPrecisionAI_ = 0.2f;
  float simulationSkipped_ = 0.0f;
  float simulationAISkipped_ = 0.0f;
  uint8_t listIndex_ = 4;
  bool simulateNow_ = false;
  bool inActiveAreaCached_ = false;
  bool simulationDisabled_ = false;
  bool simulationSwitchable_ = true;
  // Set by a load's first pass: its second needs nothing from the archive.
  bool secondLoadPassArchiveFree_ = false;
  uint8_t movedFlag_ = 0;
  int32_t inActiveAreaFrame_ = -1;
  EntityListBookkeeping listBookkeeping_;
  // Made by the first area the entity asks for (the World keeps its
  // address while it is asked): most entities stand where all is loaded.
  std::unique_ptr<AreaRequest> activeAreaRequest_;
  AutoArray<float> hit_;
  AutoArray<ObjectLink> hitEffects_;
  std::array<float, 4> userColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Vector3 CentreOfMassInWorld() const;
  // The model's base plane, kept by the type for its own model.
  BasePlane ModelBasePlane(const LODShape& model) const;
  // Files the step in the ring of 16; the ring's summed change over its
  // summed time.
  Vector3 SmoothedAcceleration(const Vector3& speedChange, float deltaT);
  // The world inverse inertia from the orientation, the angular velocity
  // from the momentum.
  void RecalculateAngularState();
  // Works out the inertia and momentum a SetAngularVelocity left pending.
  // The angular velocity is written only after it (or by the setter).
  void SettleInertia() const {
    if (inertiaPending_) SettlePendingInertia();
  }
  void SettlePendingInertia() const;
  // The settled values, for the rigid body's own steps.
  Matrix3& WorldInvInertia() {
    SettleInertia();
    return invAngInertia_;
  }
  Vector3& Momentum() {
    SettleInertia();
    return angMomentum_;
  }

  Vector3 angVelocity_;
  mutable Vector3 angMomentum_;
  mutable Matrix3 invAngInertia_ = kIdentityMatrix3;
  // The orientation the pending inertia follows.
  Matrix3 inertiaOrientation_ = kIdentityMatrix3;
  mutable bool inertiaPending_ = false;
  struct AccelerationSample {
    Vector3 speedChange;
    float deltaT = 0.0f;
  };
  using AccelerationRing = std::array<AccelerationSample, 16>;
  int32_t accelerationRingIndex_ = 0;
  // Made by the first smoothed step (absent reads as all zero): most
  // entities never take one, and a load makes thousands of them.
  std::unique_ptr<AccelerationRing> accelerationRing_;
  Vector3 impulseForce_;
  Vector3 impulseTorque_;
  int32_t targetSide_ = 3;
  bool objectContact_ = true;
  bool landContact_ = false;
  bool waterContact_ = true;
  bool disablePending_ = false;
  bool enablePending_ = false;
  bool bodyRemovalFlag_ = false;
  uint8_t hierState_ = kNoParent;
  ObjectLink hierParent_;
  Time impactQuietUntil_;
  NetworkId networkId_;
  float animatedRadius_ = 0.0f;
  Vector3 animatedMin_;
  Vector3 animatedMax_;
  RString varName_;
  uint8_t derivedFlag_ = 0;
  mutable bool deepHierarchyReported_ = false;
  mutable bool lostParentReported_ = false;
  // The machines, made with the first one: most entities run none.
  struct FSMSlots {
    std::vector<std::unique_ptr<FSMEntity>> slots;
    // Replaced or deleted while the machines run: kept to the step's end.
    std::vector<std::unique_ptr<FSMEntity>> retired;
    int32_t stepDepth = 0;
  };
  // The AI step reads both, side by side, for every entity every frame.
  AutoArray<Ref<EntityActivity>> activities_;
  std::unique_ptr<FSMSlots> fsm_;
};

// A link saved as its target's "oid" in a member of that name; loaded on
// the second pass (a negative id a static map object's, found later).
LSError SerializeLink(ParamArchive& archive, const char* name, ObjectLink& link);

// Whether the type or one of its parents has that class name (compared
// ignoring case); TypeDerivesFrom (objects/object_type.h) compares types.
bool TypeDerivesFromName(const ObjectType* type, const char* className);
