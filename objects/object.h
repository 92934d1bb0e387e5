#pragma once
// The base of every world object of the older layer: map objects (houses,
// trees, roads, decals), effects, items, characters and vehicles. An object
// is an engine entity, a networked object and a counted object at once; it
// ties a shared model, an optional configuration type and a counted visual
// state to the entity, and keeps the small destruction state the damage
// code and saved games use.
//
// Objects live while a reference to them exists; their memory comes from
// the engine entity allocator.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "config/param_archive.h"
#include "core/strings/rstring.h"
#include "models/lod_shape.h"
#include "network/messages/network_object.h"
#include "network/messages/replication_view.h"
#include "objects/object_keys.h"
#include "objects/object_link.h"
#include "objects/object_type.h"
#include "objects/object_visual_state.h"
#include "src/base_world/entity.h"

namespace zrn {
class BulletObjectGeometry;
class BulletVehicleController;
class BulletWorld;
class PhysicsWorld;
class TransformComponent;
class VehicleRaycaster;
}

// Exactly one bit.
enum class ObjectKind : uint8_t {
  Primary = 1,    // a map object with a named model
  Road = 2,
  Temporary = 4,  // a model without a name
  Vehicle = 8,    // an entity made through the type bank
  Effect = 16,
  Decal = 32,
};

// The identity an object is created with.
struct CreationRecord {
  int32_t creationId = -1;
  int64_t objectId = 0;
};

// What the script class of objects constructs an instance from.
struct ObjectConstructionRecord {
  LODShape* shape = nullptr;
  ObjectType* type = nullptr;
  CreationRecord record;
};

// A mark where the object was hit: world position, inverse squared
// radius and the game time in milliseconds it was made.
struct DamageSpot {
  Vector3 position;
  float inverseRadius2 = 0.0f;
  uint32_t time = 0;
};

// The damage value and the entity its destruction made (smoke or
// effects); made on the first damage, or for the first damage spot.
struct ObjectDamage {
  float damage = 0.0f;
  ObjectLink effect;
  AutoArray<DamageSpot> spots;
};

class AnimationContext;
class ObjectLandscape;
class ScheduledUpdate;
struct DoDamageResult;
struct HitContext;
struct ObjectDrawParameters;
struct EngineMaterialParams;
struct EngineInstance;
struct ObjectDrawContext;
class Engine;
class Shape;
class CollisionBuffer;
class IntersectionCallback;
enum class IntersectionLevel : int32_t;
class ObjectDestroyAnim;
class SoundPars;

// Bone matrices drawing kept for one pass of one frame.
struct ObjectPassBones;
struct PhysicalBones;
class IPaths;
// The split copies the scene's shadow cache keeps of the object's levels:
// a slot a level, read and written only by the cache.
class RememberSplit;
// An object's entry in a view's draw list (the scene's).
class SortObject;

struct ObjectShadowCacheEntry {
  std::array<RememberSplit*, 32> slots{};
  int32_t used = 0;
};

// A model-space box: minimum, maximum.
using ObjectBox = std::array<Vector3, 2>;
// One hit record of a model component.
struct ComponentHit {
  int32_t component = -1;
  float value = 0.0f;
};

// The view limits of a camera: heading and pitch in radians, field of view.
struct ObjectView {
  float heading = 0.0f;
  float pitch = 0.0f;
  float fieldOfView = 0.7f;
};

class Object : public zrn::Entity, public NetworkObject, public IReplicationView {
 public:
  // Bits of the object flags.
  static constexpr uint8_t kCanSmoke = 0x01;
  static constexpr uint8_t kDestroyed = 0x02;
  static constexpr uint8_t kRefreshesGridCell = 0x04;
  // The mass from which a model of an unknown class is a building.
  static constexpr float kBuildingMass = 10000.0f;

  // With newVisualState, the object starts with an identity visual state;
  // otherwise the caller gives it one.
  Object(LODShape* shape, const CreationRecord& record, bool newVisualState);
  // A use of the type is counted; without a shape the type's model is used.
  Object(LODShape* shape, ObjectType* type, const CreationRecord& record, bool newVisualState);
  ~Object() override;

  // The script side's construction: the type's model when a type is
  // given, else the record's shape, with a new visual state; the instance
  // then belongs to the descriptor's class (none for null).
  static Ref<Object> ConstructForScript(const ObjectConstructionRecord& record, zrn::Class* descriptor);

  // The count the world's lists and links hold is the network object's.
  using NetworkObject::AddRef;
  using NetworkObject::Release;
  // The last release: an object the script context made for an instance
  // runs the instance's script destructors and goes back to the context,
  // which releases its script members; a natively made one is deleted.
  void OnUsedZero() const override;
  // Made outside the script context (and attached to the "Object" class),
  // not built by the context in its own memory.
  bool AttachedNatively() const { return attachedNatively_; }
  // A natively made object of a kind the scripts bind a class for (its
  // natives) belongs to that class instead of "Object"; nothing changes
  // while the scripts bind none.
  void AttachToNativeClass(const char* className);

  // --- identity ---
  ObjectKind GetObjectKind() const { return static_cast<ObjectKind>(kind_); }
  void SetKind(ObjectKind kind) { kind_ = static_cast<uint8_t>(kind); }
  DestructType GetDestructType() const { return static_cast<DestructType>(destructType_); }
  // A sub-object made for a model's proxy is never destroyed on its own:
  // its owner's damage stands for it.
  void MakeIndestructible() { destructType_ = static_cast<uint8_t>(DestructType::NoDestruct); }
  int32_t CreationId() const { return creationId_; }
  // The landscape renumbers duplicate creation ids.
  void SetCreationId(int32_t id) { creationId_ = id; }
  // The 64-bit id of the World or the Landscape: the object id becomes id + 1
  // and the creation id keeps the id's low 32 bits.
  void SetId(int64_t id);
  void SetIdRecord(const CreationRecord& record);
  int64_t GetObjectIdValue() const { return Id(); }
  uint8_t ObjectFlags() const { return objectFlags_; }
  uint8_t DestroyPhase() const { return destroyPhase_; }
  bool IsDestroyedFlag() const { return (objectFlags_ & kDestroyed) != 0; }
  void SetDestroyedFlag(bool destroyed) {
    objectFlags_ = static_cast<uint8_t>(destroyed ? objectFlags_ | kDestroyed : objectFlags_ & ~kDestroyed);
  }
  // The text an object is named by in messages: "<id>: <model>", "NOID <model>".
  RString DebugName() const;

  // --- engine entity ---
  const char* GetName() override;
  Matrix4 GetTransform() const override;
  void SetWorldTransform(const Matrix4& transform) override;
  void SetWorldOrigin(const Vector3& origin) override;
  zrn::Bounds GetWorldBounds() const override;
  zrn::EntityComponent* GetOwnComponent() const override;
  LODShape* GetShape() const { return shape_.Get(); }
  bool HasShape() const { return shape_ != nullptr; }
  // The landscape files the object again for the transform and the physics
  // body follows.
  virtual void Move(const Matrix4& transform);
  virtual void MoveInGrid(const Matrix4& transform);
  // The visual state's transform, nothing else.
  virtual void SetTransform(const Matrix4& transform);
  const zrn::TransformComponent& GetTransformComponent() const;

  // --- physics (object_physics.cpp); nothing for an object without a model ---
  // A rigid body of the model's collision shapes, of at least 5 kg,
  // replacing the body the object had.
  virtual void CreateDynamicPhysics();
  // A static body that turns into a rigid one when disturbed (the "bottom"
  // components in their own layer); none for bushes, objects that do not
  // collide or have a body, or a massless model.
  virtual void CreateTriggerPhysics();
  // A static body of the collision shapes; none for bushes and objects
  // that do not collide or have a body. With "newchar" the object first
  // keeps the model's physics geometry.
  virtual void CreateStaticPhysics();
  // The skinned model's bones that move as rigid bodies on hinges: when it
  // answers some, the skeleton's bodies are only made of their components
  // (see objects/physical_bones.h). None by default.
  virtual bool GetPhysicalBones(PhysicalBones& bones) const { return false; }
  // The update schedule of the live entity this object is attached to,
  // which a change of the object may ask to run soon; none by default (the
  // object hangs on nothing).
  virtual ScheduledUpdate* QueryAttachedParent() const { return nullptr; }
  // The object's paths interface (objects/object_paths.h); none by default.
  virtual const IPaths* GetPaths() const { return nullptr; }
  virtual IPaths* GetPaths() { return nullptr; }
  // The model's physics geometry kept by CreateStaticPhysics (the model
  // owns it); null without "newchar".
  const zrn::BulletObjectGeometry* PhysicsGeometry() const { return physicsGeometry_; }
  // The physics world of the object's engine world, else the landscape's.
  zrn::PhysicsWorld* GetPhysicsWorld() const;
  // A ray-cast vehicle's chassis of the model's collision shapes in that
  // world (a Bullet world), its centre of mass at the model point given,
  // with the wheel ray caster made for the world; the wheels are the
  // caller's. Null without such a world or collision shapes, or when the
  // object has a body already.
  using VehicleRaycasterMaker = std::function<std::unique_ptr<zrn::VehicleRaycaster>(zrn::BulletWorld&)>;
  zrn::BulletVehicleController* CreateVehiclePhysics(const Vector3& centreOfMass, float mass,
                                                     const VehicleRaycasterMaker& makeRaycaster);
  // Entities reset their visual-state history here.
  virtual void ResetStateHistory() {}

  // --- type and visual state ---
  ObjectType* GetType() const { return type_.Get(); }
  virtual void SetFramePosition(const Vector3& position);
  virtual void SetFrameTransformGeneral(const Matrix4& transform);
  virtual void SetFrameTransformDetect(const Matrix4& transform);
  virtual void SetFrameDirectionAndUp(const Vector3& direction, const Vector3& up);
  virtual void SetFrameOrientation(const Matrix3& orientation);
  virtual void SetFrameOrientationGeneral(const Matrix3& orientation);
  virtual void SetFrameScale(float scale);
  // The three raw setters leave the cached scale as it was.
  virtual void SetDirectionAndUpRaw(const Vector3& direction, const Vector3& up);
  virtual void SetOrientationRaw(const Matrix3& orientation);
  virtual void SetUpAndDirectionRaw(const Vector3& up, const Vector3& direction);
  virtual Matrix4 CopyTransform() const;
  virtual ObjectVisualState& GetVisualState() const;
  // The state at a time; entities answer from their history.
  virtual ObjectVisualState& GetVisualStateAt(float time) const;
  virtual float GetVisualStateTime(const ObjectVisualState& state) const { return 0.0f; }
  void SetVisualState(Ref<ObjectVisualState> state) { visualState_ = std::move(state); }
  // The state GetVisualState answers, without the virtual call: for the
  // per-frame loops over many objects (no object answers another one).
  ObjectVisualState& StoredVisualState() const { return *visualState_; }

  // --- model values ---
  virtual Color GetDamageSpotColor() const;
  // The damage record with the damage spots; null until the first damage.
  const ObjectDamage* DamageState() const { return damage_.get(); }
  // The object's entry in the draw list of view 0 to 3 (null: none). The
  // scene sets it; the entry holds the object, never the other way round,
  // and clears the link when it goes.
  SortObject* DrawEntry(int32_t view) const { return drawEntries_[static_cast<size_t>(view & 3)]; }
  void SetDrawEntry(int32_t view, SortObject* entry) const {
    drawEntries_[static_cast<size_t>(view & 3)] = entry;
  }
  ObjectDamage& EnsureDamageState() {
    if (!damage_) damage_ = std::make_unique<ObjectDamage>();
    return *damage_;
  }
  virtual const Color& GetColor() const;
  virtual float GetMass() const;
  // 1 without a model; 1e10 for a massless model.
  virtual float GetInvMass() const;
  virtual Vector3 GetCenterOfMass(const FrameBase& frame) const;
  virtual float GetGeometryRadius(const ObjectVisualState& state) const;
  virtual uint32_t GetShapeFlags() const;
  virtual uint32_t AdjustSpecialFlags(uint32_t flags) const { return flags; }
  virtual float GetFeatureSize() const { return 0.0f; }
  virtual float GetDrawAreaFactor() const { return 1.0f; }
  // Drawn beyond its object distance, up to the view distance, when above
  // 0 (and then never dropped for its size); 0 for the plain object.
  virtual float GetFarDrawFactor() const { return 0.0f; }
  // Drawn within this distance however small it looks.
  virtual float GetAlwaysDrawDistance() const { return 0.0f; }
  // Drawing scales the second to fourth material values by these; an
  // object of no light of its own gives nothing to them.
  virtual std::array<float, 3> GetLightFactors() const { return {0.0f, 0.0f, 0.0f}; }
  // A light colour of the object's own, replacing the scene's; none here.
  virtual bool GetLightColorOverride(Color& color) const { return false; }
  // The material values of the model's levels (zeros without a model).
  virtual void GetDrawParams(EngineMaterialParams& params) const;
  // How the scene draws the object (object_drawing.h): one level, or the
  // level at many placements in one call.
  virtual void Draw(Engine& engine, int32_t level, const ObjectDrawContext& context);
  virtual void DrawInstances(Engine& engine, int32_t level, const EngineInstance* instances, int32_t count,
                             const ObjectDrawContext& context);
  // The radius ClippingInfo gives, without the box.
  virtual float GetRadius() const;
  // The draw-sort kind of the object: 1 with a model, 0 without.
  virtual int32_t GetObjectDrawKind() const { return shape_ != nullptr ? 1 : 0; }
  virtual bool CastsShadowOnItself() const { return true; }
  virtual float GetImpulseFactor() const { return 0.9f; }
  virtual float GetViewDensityRatio() const { return 1.0f; }

  // --- what the landscape and the geometry queries ask ---
  virtual bool KeepsOwnPlacement() const { return false; }
  virtual void ResetToInitialState() {}
  virtual void Refresh() {}
  // False for an intact static object in its initial state.
  virtual bool IsChangedState() const;
  virtual bool IsRoadwayActive() const;
  virtual float CollisionRadius(const ObjectVisualState& state) const;
  virtual bool IsCollidable() const { return true; }
  virtual bool TestsView() const { return true; }
  virtual bool TestsFire() const { return true; }
  // The object's own geometry tests (object_geometry_queries.cpp), which
  // append to the buffer what they meet. The segment from start to end
  // swept by the radius against the level of the kind in the visual state;
  // flags bit 0 ends the query at the first hit, bit 1 keeps only the hit
  // nearest the start, bit 4 skips components whose surface carries its
  // source flag; the callback, when given, may reject each record and hears
  // of each kept one. A segment through a proxy's geometry reports this
  // object with the proxy's index.
  virtual void IntersectLine(const ObjectVisualState& state, CollisionBuffer& result, const Vector3& start,
                             const Vector3& end, float radius, IntersectionLevel level, uint32_t flags,
                             IntersectionCallback* callback) const;
  // The same with the visual state of the time.
  void IntersectLineAt(float time, CollisionBuffer& result, const Vector3& start, const Vector3& end, float radius,
                       IntersectionLevel level, uint32_t flags, IntersectionCallback* callback) const;
  // Whether the volume touches the object's geometry: an oriented box
  // (frame and half extents) for mode 0, else the sphere of the radius
  // about the frame's position.
  virtual bool IntersectsVolume(const ObjectVisualState& state, const Matrix4& frame, const Vector3& halfExtents,
                                float radius, int32_t mode) const;
  // The contacts of the other object's geometry (the entity, in its visual
  // state) with this one's (in state): the normals push the entity out.
  // precise picks the contact generator that keeps one contact a normal.
  virtual void CollideWith(CollisionBuffer& result, const Object& other, const ObjectVisualState& state,
                           const ObjectVisualState& otherState, bool precise) const;
  // An entity's side of a query over many objects: its state and its
  // clipping radius, taken once rather than per pair.
  struct CollisionProbe {
    const Object* entity = nullptr;
    const ObjectVisualState* state = nullptr;
    float radius = 0.0f;
  };
  CollisionProbe MakeCollisionProbe(const ObjectVisualState& state) const;
  // The same contacts as CollideWith of the probe's entity and state; the
  // landscape's queries ask this one.
  virtual void CollideWithProbe(CollisionBuffer& result, const CollisionProbe& probe, const ObjectVisualState& state,
                        bool precise) const;
  // --- placement on slopes (surface_placement.cpp) ---
  // The current transform fitted to the landscape's terrain, applied when
  // the model allows the fit.
  virtual void FitToSurface(ObjectLandscape& landscape);
  // Fits the transform in place by the model's "placement" ("slope",
  // "slopex", "slopez", "slopelandcontact"; any other value only for a
  // model that keeps its height); false, the transform unchanged, when the
  // model does not allow it.
  virtual bool PlaceTransformOnSurface(ObjectLandscape& landscape, Matrix4& transform);
  // The inverse for writing a world file: the height above the terrain
  // into offset and the slope's shear taken out of the transform.
  virtual void RemoveSurfacePlacement(ObjectLandscape& landscape, Matrix4& transform, float& offset);
  // PlaceTransformOnSurface with the installed landscape.
  bool PlaceTransformOnGround(Matrix4& transform);
  // Whether collisions test the alternative geometry instead of the
  // geometry level.
  virtual bool UsesAlternativeGeometry() const { return false; }
  // Negative attenuation per metre; -100 without a model.
  virtual float ViewDensity(int32_t component) const;
  virtual float FireDensity() const;
  virtual std::array<float, 2> ExplosionArmor() const;
  // 2 when the level's vertices move for this object, 1 for a still
  // level, 0 for a missing one.
  virtual int32_t AnimationPhases(int32_t level) const;
  // 0 nothing to animate, 2 animated.
  virtual int32_t GetLevelAnimationKind(int32_t level) const;
  // Whether the level may be drawn as stored, without an animated copy:
  // not while damage spots are drawn over it, nor for an animated level;
  // else the model bank's test (ModelLevelMayBeStatic).
  virtual bool IsStaticLevel(int32_t level, bool drawsDamageSpots) const;
  virtual bool IsWreck() const { return false; }
  // The body the Landscape gives an object it files: a map object's static
  // body from its model's geometry (its parts carry the model's layers; it
  // stands at the object's transform). False when none was made.
  virtual bool CreatePhysicsBody(int32_t layer, const Matrix4& transform);
  virtual bool TakesExplosionDamage() const { return true; }
  virtual float VisibleSize(const ObjectVisualState& state) const;
  virtual void AddWound(const Vector3& position, float size) {}
  virtual size_t MemorySize() const { return sizeof(Object); }
  // The model-space point the object stands on: the negated bounding
  // centre, the origin without a model.
  virtual Vector3 GetLandContactOffset() const;
  virtual Vector3 GetShapeOffset() const;
  // The world point others aim at when the object stands at the world
  // transform: its model's aiming centre, the transform's position without
  // a model. Kinds that are aimed at elsewhere (a crew, a person's chest)
  // answer their own.
  virtual Vector3 GetAimPoint(const Matrix4& world) const;
  // Where the object looks from when it stands at the world transform:
  // the reach of an action at a model component is measured from here. The
  // transform's position; a man answers its eyes.
  virtual Vector3 GetEyePosition(const Matrix4& world) const { return world.position; }
  // The same for a round of that kind fired from the attack direction
  // (world): a crewed vehicle that a bullet can hardly hurt is aimed at
  // its most exposed crew member. The plain aim point at this level.
  struct AimRound {
    // The round flies as a bullet (or a spread of them).
    bool bullet = false;
    float hit = 0.0f;
  };
  virtual Vector3 GetAimPointFor(const Matrix4& world, const AimRound& round, const Vector3& attackDirection) const {
    return GetAimPoint(world);
  }

  // The circle (centre, radius) a walker at the point steers around when
  // the point lies within `distance` of the object; false for an object
  // that walkers need not steer around, as at this level.
  virtual bool GetAvoidanceCircle(const Vector3& point, float distance, Vector3& centre, float& radius) const {
    return false;
  }

  // The push (world space, metres a second) that moves a unit of the
  // radius standing at the point off the object's tracks; false for an
  // object without tracks or a point out of their reach, as at this level.
  virtual bool GetTrackPush(const Vector3& point, float radius, Vector3& push) const { return false; }

  // --- views and positions ---
  virtual Vector3 PositionModelToWorld(const Vector3& point) const;
  virtual Vector3 DirectionModelToWorld(const Vector3& direction) const;
  virtual Vector3 GetCameraPosition(int32_t cameraType) const { return {0.0f, 2.0f, -20.0f}; }
  // Whether the camera of the type looks through the object's optics, as
  // the lens flares ask of the camera entity: every type but the inside
  // view (0) at this level.
  virtual bool ViewsThroughOptics(int32_t cameraType) const { return cameraType != 0; }
  // The field of view of the object's own camera (not above 0: the
  // default), and of a camera effect on it that has none of its own.
  virtual float GetFieldOfView() const { return 1.0f; }
  virtual float GetCameraEffectFieldOfView() const { return 0.7f; }
  // The field of view the World draws with while the object is its camera
  // entity, asked once a frame; a camera that zooms by its target's
  // distance turns to the target here.
  virtual float GetCameraFOV() { return GetFieldOfView(); }
  // The camera of the type seen from the object: its current transform as
  // its own view (mode 0) leaves it.
  virtual Matrix4 GetCameraTransform(int32_t cameraType) const;
  // What the view of the mode (1: the optics, 2: the outside view) makes
  // of the transform; the object's own views leave it as it is.
  virtual void AdjustViewTransform(int32_t mode, Matrix4& transform) const {}
  // How much the outside camera's height and distance shrink as the view
  // turns up or down (0: not at all).
  virtual float GetCameraVerticalAimFactor(int32_t cameraType) const { return 0.0f; }
  virtual void LimitView(int32_t viewKind, ObjectView& view) const;
  virtual ObjectView GetInitialView(int32_t viewKind) const;
  // A view flag changed while this object is the camera entity.
  virtual void OnCameraEntityFlag(bool flag) {}
  virtual Vector3 GetViewDirection() const;
  // The landscape moves the object to the position and files it again.
  virtual void SetPositionInGrid(const Vector3& position);
  virtual void OnPositionChanged() {}
  virtual void MarkNetworkDirty(int32_t updateClass);

  // The operations scripts reach by name.
  // Whether a script may set the object's position here; a refused move
  // is reported and changes nothing.
  virtual bool CanBePositioned() const { return true; }
  virtual void ScriptSetPosition(const Vector3& position);
  // Degrees.
  virtual void ScriptSetOrientation(const Vector3& angles);
  virtual Vector3 ScriptGetDirection() const;
  virtual void ScriptSetDirection(const Vector3& direction);
  virtual Vector3 ScriptGetSpeed() const { return {}; }
  virtual Vector3 ScriptGetModelSpeed() const { return {}; }

  // --- animation and bounds (object_bounds.cpp) ---
  // The model-space box (mode 0 the model's second box, else its first)
  // and the radius the object is clipped by, widened for surface-bound,
  // destruction-animated and animated models.
  virtual float ClippingInfo(const ObjectVisualState& state, ObjectBox& box, int32_t mode) const;
  // Never below the radius ClippingInfo answers for the state, without
  // its virtual call, for the pair tests that reject far objects first:
  // the model's sphere widened by the most any clipping widens it (a
  // destruction animation's 1.5, then the wind's 1.05). A class whose
  // clipping widens more must raise this bound too.
  float ClippingRadiusBound(const ObjectVisualState& state) const;
  // The sphere of visibility tests: the clipping radius about the origin,
  // or, when that is more than 0.35 x the box diagonal, that about the box
  // centre.
  float GetBoundingSphere(Vector3& centre, ObjectBox& box) const;
  // The model's bounding radius at the frame's scale; 0 without a model.
  float GetScaledRadius() const;
  // The bounds of the animated object; the clipping bounds here.
  virtual float GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state,
                                       int32_t flags) const;
  virtual float GetAnimatedRadius(int32_t level) const { return GetRadius(); }
  // The model's box; false without a model.
  virtual bool GetAnimatedBox(ObjectBox& box) const;
  // Entities with animated bounds widen the sphere; nothing here.
  virtual void ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                                    float scale) const {}
  // A point of a level as animated, in model space: surface-bound points
  // of a vertex-animated model follow the terrain.
  virtual Vector3 AnimatePoint(int32_t level, int32_t point) const;
  // The bone matrices of a skinned level for the current visual state;
  // false (none) for an object that moves no bones.
  virtual bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
    return false;
  }
  // The bones the scene made for a drawing pass (0 to 3); null for none.
  // Whether the scene's shadow cache holds split copies of the object's
  // levels; drawing notes it when a split comes back, and the cache is
  // told to forget them when the object moves or goes.
  bool InShadowCache() const { return shadowCacheEntry_ != nullptr; }
  void NoteInShadowCache() const {
    if (!shadowCacheEntry_) shadowCacheEntry_ = std::make_unique<ObjectShadowCacheEntry>();
  }
  void ForgetShadowSplits();
  ObjectShadowCacheEntry* ShadowSplits() const { return shadowCacheEntry_.get(); }
  void FreeShadowSplits() const { shadowCacheEntry_.reset(); }
  const ObjectPassBones* PassBones(int32_t pass) const {
    return pass >= 0 && pass < static_cast<int32_t>(passBones_.size()) ? passBones_[pass] : nullptr;
  }
  void SetPassBones(int32_t pass, const ObjectPassBones* bones) {
    if (pass >= 0 && pass < static_cast<int32_t>(passBones_.size())) passBones_[pass] = bones;
  }
  virtual bool IsPointAnimated(int32_t level, int32_t point) const { return false; }
  // The bone's model-space transform; the identity here.
  virtual Matrix4 GetBoneTransform(int32_t level, int32_t bone) const { return kIdentityMatrix4; }
  // Animates the level into the context: surface-bound points follow the
  // terrain; the parent (null: this object) poses the bones.
  virtual void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent);
  // Undoes Animate once the level was drawn; nothing here.
  virtual void Deanimate(int32_t level, bool shadowPass) {}
  // Whether the level needs animating at all.
  virtual bool IsAnimated(int32_t level, bool shadowPass) const;
  virtual int32_t GetAnimationDemand(int32_t level) const { return 0; }
  // The drawing's level-of-detail factor for the object; unchanged here.
  virtual float AdjustLodFactor(float factor) const { return factor; }
  // How the level takes the scene's lights: negative every active light,
  // bit 0x40 none, else the lights of its grid cell.
  virtual int32_t LightMode(int32_t level) const { return 0; }
  // A moving object tests every active light for itself.
  virtual bool IsLitDynamically() const { return false; }
  // Whether the model's surface-bound points follow the terrain.
  bool HasSurfaceBoundPoints() const;
  // The geometry level's animated box; false without convex components.
  virtual bool GetCollisionBox(ObjectBox& box) const;
  // Whether the object changes the path graph of the navigation.
  virtual bool CanAffectPathgraph() const;
  // Items take the flag from their type (fromConfig) or from affect; a
  // plain object has nothing to change.
  virtual void SetAffectPathgraph(bool fromConfig, bool affect) {}
  // The hit position in the frame of the component hit hardest; the
  // position unchanged without a positive hit, not valid for a collapsed
  // component transform.
  struct HitComponentPosition {
    Vector3 position;
    bool valid = true;
  };
  HitComponentPosition GetHitComponentPosition(const Vector3& position, const AutoArray<ComponentHit>& hits) const;
  // The animated transform of a model component; left as the caller
  // prepared it here.
  virtual void GetComponentTransform(int32_t component, Matrix4& transform) const {}

  // --- categories and proxies (object_proxies.cpp) ---
  // The string-table text of the model's map type; empty without one.
  virtual RString GetDisplayName() const;
  // "obj_tree" ... "obj_rock" by the model's map type; empty without one.
  virtual RString GetMapCategory() const;
  bool HasMapCategory() const;
  virtual int32_t GetProxyCount(int32_t level) const { return 0; }
  // The proxy object of the level, its model and its transform in the
  // parent's frame; null (reported once per object) without a type.
  virtual Object* GetProxy(int32_t level, int32_t index, LODShape*& shape, Matrix4& transform,
                           const Matrix4& parentTransform) const;
  virtual Matrix4 GetProxyTransform(int32_t level, int32_t index, const Matrix4& proxyTransform,
                                    const Matrix4& parentTransform) const;
  virtual bool HasProxies() const { return false; }
  virtual bool HasProxiesInLevel(int32_t level) const { return true; }
  virtual bool PreloadProxies(int32_t level, float distance, bool withTextures) const { return true; }
  virtual void PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance,
                                        const Matrix4& transform, int32_t level, int32_t flags,
                                        const ObjectDrawParameters& parameters) const {}
  bool ArePrimaryProxiesLoaded() const { return PreloadProxies(0, 0.0f, false); }
  // The primitives of the level's proxies, each at the level the scene
  // chooses for the squared distance, their own proxies `depth` + 1 deep.
  virtual int32_t CountProxyPrimitives(int32_t level, float squaredDistance, int32_t depth) const { return 0; }
  // The primitives drawing the level takes: its faces and, when it has
  // proxies, theirs at the distance from the scene's camera; 0 for no
  // level (127), a level the model lacks or has not loaded, and without a
  // model.
  int32_t CountDrawPrimitives(int32_t level) const { return CountNestedDrawPrimitives(level, 0); }
  // The same for an object drawn as a proxy `depth` levels deep; proxies
  // nested deeper than kMaxProxyNesting count nothing (a model holding
  // itself as a proxy would never end).
  static constexpr int32_t kMaxProxyNesting = 8;
  int32_t CountNestedDrawPrimitives(int32_t level, int32_t depth) const;
  // The transform of a child sitting at a proxy of level 0, else the
  // object's own; and its inverse.
  Matrix4 FindProxyTransform(float time, const Object& child) const;
  Matrix4 FindProxyInvTransform(float time, const Object& child) const;
  // How often the missing type was asked for a proxy after the one report.
  int64_t UnreportedProxyRequests() const { return proxyRequests_ > 0 ? proxyRequests_ - 1 : 0; }

  // --- engine events: both bodies come with the physics contacts ---
  void EOnPostSimulate(zrn::Entity* other, float timeSlice) override;
  void EOnContact(zrn::Entity* other, const void* contact) override;

  // --- networked object ---
  int64_t GetObjectId() const override;
  const char* GetDebugName() const override;
  bool IsKindOf(NetworkObjectKind kind) const override;
  void PinCell() override;
  void ReleaseCell() override;
  bool IsStaticMapObject() const override { return Id() < 0; }
  void SetNetworkId(const NetworkId& id) override;
  NetworkId GetNetworkId() const override;
  Vector3 GetNetworkPosition() const override;
  bool IsLocal() const override { return true; }
  void SetLocal(bool local) override;
  void DestroyObject() override;
  float GetMaxUpdateDistance() const override { return 1000.0f; }
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // Whether the cell of a static id is in use (inUse) or ready within the
  // loading budget.
  static bool IsCellLoaded(int64_t objectId, bool inUse);
  // Class 1: 10000 when the destroyed flag differs from the message's,
  // plus 10 x the damage's change.
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // Class 1: 10000 when destroyed plus 10 x the damage, so an intact
  // object needs no damage message; always send for the other classes.
  float CalculateInitialError(int32_t updateClass) const override;

  // --- what the server's replication reads ---
  IReplicationView* ReplicationView() override { return this; }
  Vector3 ReplicationPosition() const override { return GetNetworkPosition(); }
  float BubbleRadius() const override { return GetMaxUpdateDistance(); }
  // Clients hold a static map object from the world file, so it is never
  // filed by position (nor deleted on a client leaving its bubble).
  bool Tracked() const override { return !IsStaticMapObject(); }
  ReplicationKind Kind() const override { return ReplicationKind::Object; }
  void VisitHierarchy(const std::function<void(NetworkObject&)>& visit) override { visit(*this); }

  // --- damage ---
  // May exceed 1.
  virtual float GetDamage() const;
  // The level the scripts read of the object's damage.
  int32_t DamageLevel() const { return damageLevel_; }
  void SetDamageLevel(int32_t level) { damageLevel_ = level; }
  float GetDamageClamped() const { return std::min(GetDamage(), 1.0f); }
  // Stores the value (at most 1000; 0 and below free the record) and marks
  // the damage class when it changed; a value that is not a finite number
  // is refused and reported once per object.
  virtual void SetDamageRaw(float value);
  virtual void Repair(float amount);
  // With the destroyed and repaired transitions.
  virtual void SetDamage(float value, bool local);
  void SetDamageLocal(float value) { SetDamage(value, true); }
  virtual const ObjectType* GetDestructionEffectsType() const;
  // A destroyed tree or tent lies on the ground and collides with nothing.
  virtual bool HasCollision() const;
  virtual bool IsLight() const { return GetMass() < 10.0f; }
  virtual void OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) {}
  virtual bool IsDestroyed() const { return GetDamage() >= 1.0f; }
  virtual float GetDamageFactor(const DoDamageResult& result, const Vector3& position, float armorDamage,
                                float range) const {
    return 1.0f;
  }
  // Server only: computes the hit and queues it.
  virtual void Hit(Object* shooter, float damage, const Vector3& position);
  // Adds one hit's damage to the result: range above 0 an indirect hit of
  // that radius, below 0 a direct value, 0 the obsolete direct form.
  virtual void DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range,
                        ObjectType* ammo, bool useThreshold);
  virtual void OnNeighbourDestroyed(const ObjectVisualState& neighbour, float dx2, float dz2) {}
  virtual bool CanBeDamaged(const DoDamageResult& result, Object* shooter, ObjectType* ammo) const;
  virtual void ComputeHit(DoDamageResult& result, Object* shooter, float damage, const Vector3& position);
  // Server only: queued for the World's postponed-event pass.
  virtual void ApplyDamageResult(const DoDamageResult& result, Object* shooter, ObjectType* ammo, const HitContext& hit);
  virtual void ApplyDamageResultNow(const DoDamageResult& result, Object* shooter, ObjectType* ammo);
  // Neither resets nor repairs mark the damage class: the caller does when
  // clients must learn of it.
  virtual void ResetDamage();
  // False only for an untouched static map object.
  virtual bool NeedsSave() const;
  // The damage state; an archive error ends it at once with its code.
  virtual LSError Serialize(ParamArchive& archive);
  virtual float GetArmor() const;
  float GetInvArmor() const;
  virtual float GetFuel() const { return 0.0f; }

  static void ApplyDoDamageDelayed(Object& object, const DoDamageResult& result, Object* shooter, ObjectType* ammo,
                                   const HitContext& hit);
  void ApplyDoDamage(const DoDamageResult& result, Object* shooter, ObjectType* ammo, const HitContext& hit);
  void ExplosionHit(DoDamageResult& result, const HitContext& hit, float energy, float factor, Object* owner,
                    int32_t index);
  void ExplosionDamage(DoDamageResult& result, const HitContext& hit, float damage, float range);
  // One hit: a position hit, or (index 0 or more) a hit on that fire-geometry
  // component of the owner; plain objects take both as a position hit.
  virtual void DoHit(DoDamageResult& result, const HitContext& hit, float damage, float range, Object* owner,
                     int32_t index);
  // The admin-log line of a soldier killed by another.
  void LogKill(Object* killer, bool justDestroyed);
  void DestroyEffectEntity();
  void AttachEffectEntity(Object& entity);
  // The entity the destruction made; null when none lives.
  Object* EffectEntity() const;
  // How the effect entity goes: entities mark themselves deleted.
  virtual void DeleteAsEffect() {}
  // An effect entity with a scheduled update asks for it at once.
  virtual void RequestUpdateSoon() {}
  // Soldiers and their players' identities belong to the person layer; no
  // plain object is a soldier.
  virtual bool IsSoldier() const { return false; }
  virtual std::string GetPersonName() const { return {}; }
  virtual std::string PlayerIdText() const { return "Unknown"; }
  virtual void SetLastAttackerId(const std::string& id) {}

  // --- destruction ---
  // Creates the destruction's entities by the destruction type.
  virtual void Destroy(Object* killer, float damage);
  // Every landscape object within reach of this one's bounding sphere.
  void TellNeighboursOfDestruction();
  virtual ObjectDestroyAnim* GetDestroyAnim() const;
  // "TreeHit" for trees and tents, "BuildingHit" for the others: the class
  // of "CfgDestroy" whose "sound" a hit plays.
  const char* GetHitSoundName() const;
  // The sound of a hit: "sound" of that class of "CfgDestroy"; empty
  // parameters when the configuration has none.
  void GetHitSound(SoundPars& sound) const;
  // The can-smoke flag, except under water.
  bool CanSmoke() const;
  bool CreateDestructionEffects(Object* killer, bool start, bool flag);
  // 0..1, applied as the phase 0..255; the destroyed flag follows it.
  void SetDestroyPhase(float value);
  // Deforms the object from the current phase to this one.
  void ApplyDestroyPhase(uint8_t phase);
  bool IsDestroyAnimated() const;
  bool IsDeformedByDestruction() const;

 protected:
  uint8_t& ObjectFlagsRef() { return objectFlags_; }
  void SetDestructType(DestructType type) { destructType_ = static_cast<uint8_t>(type); }
  std::unique_ptr<ObjectDamage>& DamageRecord() { return damage_; }

 private:
  // No body yet, colliding, with a model that is no bush.
  bool MayHaveFixedBody() const;
  // Counts the type's use and answers the model the object is made with.
  static LODShape* UseTypeShape(LODShape* shape, ObjectType* type);
  void ClassifyDestruction();
  // True (and reported once) for a value that is not a finite number.
  bool RefuseNonFiniteDamage(float value);
  bool TakesExplosions() const;
  float CollapseDuration() const;

  Ref<ObjectType> type_;
  const zrn::BulletObjectGeometry* physicsGeometry_ = nullptr;
  Ref<ObjectVisualState> visualState_;
  Ref<LODShape> shape_;
  int32_t creationId_ = 0;
  int32_t damageLevel_ = 0;
  uint8_t destroyPhase_ = 0;
  uint8_t kind_ = 0;
  uint8_t destructType_ = static_cast<uint8_t>(DestructType::Building);
  uint8_t objectFlags_ = 0;
  bool nonFiniteDamageReported_ = false;
  // Attached to the scripts' "Object" class by its own construction.
  bool attachedNatively_ = false;
  std::unique_ptr<ObjectDamage> damage_;
  std::array<const ObjectPassBones*, 4> passBones_{};
  // The scene's bookkeeping, not the object's state: set by drawing.
  mutable std::unique_ptr<ObjectShadowCacheEntry> shadowCacheEntry_;
  mutable std::array<SortObject*, 4> drawEntries_{};
  // The untyped object asked for proxies: reported once, then counted.
  mutable int64_t proxyRequests_ = 0;
  // GetDebugName's answer, made again on every call.
  mutable RString debugName_;
};

// The bits the Landscape files a static object's cell under: 4 road, 16
// house, 8 forest, 3 any other simulation, 0 none.
int32_t GetLandscapeObjectKind(const Object& object);
// The game object an engine entity is (a physics contact names only the
// entity); null for none or for an entity of the engine alone.
Object* GameObjectOf(zrn::Entity* entity);
// The model's "class" and "simulation" properties (interned values of its
// geometry level, found by their interned names); null without.
const RString& ModelClass(const LODShape& shape);
const RString& ModelSimulation(const LODShape& shape);
