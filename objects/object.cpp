/*
 * Implements the base game object: construction and teardown, ids, transforms, model values, views
 * and its part in networking. The shape supplies mass, bounds and class, and most queries have a
 * fallback for an object without one. The visual state holds the transform, while moves that must
 * keep the landscape's grid right go through CurrentObjectLandscape. The helpers at the end sort a
 * model by the named properties of its geometry level, which construction uses to choose how the
 * object is destroyed.
 */
#include "objects/object.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/object_id.h"
#include "network/manager/network_manager.h"
#include "objects/dummy_transform_component.h"
#include "objects/object_landscape.h"
#include "objects/object_scene.h"
#include "objects/object_scripts.h"
#include "src/base_world/physics_controller.h"
#include "src/script/vm/script_context.h"

namespace {

// Degrees to radians as scripts give angles.
constexpr float kRadiansPerDegree = 3.1415927f * 0.0055555557f;
// In radians, equal to 54 degrees either way.
constexpr float kPitchLimit = 0.9424778f;
constexpr float kFullTurn = 6.2831855f;

// Compares string blocks, not characters, so it matches only values interned in the same bank. A
// null value matches no key.
bool Same(const RString& value, const InternedString& key) {
  return !value.IsNull() && value.SharesBlockWith(key.GetRString());
}

// The text after the last backslash, or after a leading drive letter and
// colon when there is no backslash.
const char* ShortModelName(const char* name) {
  if (const char* const slash = std::strrchr(name, '\\')) return slash + 1;
  // "P:house.p3d" becomes "house.p3d". Reading name[1] is within the string, because a letter in
  // name[0] means the terminator comes later.
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return name + 2;
  return name;
}

// A finite angle wrapped into one turn; one that is not a number becomes 0,
// since wrapping an infinite angle by whole turns never ends.
float WrapAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  // Within a turn the remainder is the angle itself; views are limited
  // many times a frame, nearly always there.
  if (std::fabs(angle) < kFullTurn) return angle;
  // The remainder keeps the sign: 7.0 becomes about 0.717 and -7.0 about -0.717, so a heading may
  // stay negative.
  return std::fmod(angle, kFullTurn);
}

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// --- construction ------------------------------------------------------------------------------

Object::Object(LODShape* shape, const CreationRecord& record, bool newVisualState)
    : shape_(shape), creationId_(record.creationId) {
  objectFlags_ = static_cast<uint8_t>((objectFlags_ & ~kDestroyed) | kCanSmoke | kRefreshesGridCell);
  zrn::Entity::SetId(record.objectId);
  const ObjectScripts& scripts = CurrentObjectScripts();
  // Without an object class the object stays unattached and attachedNatively_ is not set here.
  // That flag later decides how the last release destroys the object and whether
  // AttachToNativeClass may act.
  if (zrn::Class* const cls = scripts.ObjectClass()) {
    scripts.AttachInstance(*this, *cls);
    attachedNatively_ = true;
  }
  SetFlags(zrn::EntityFlags::kVisible, false);
  if (newVisualState) visualState_ = new ObjectVisualState;
  // Must be set before ClassifyDestruction, which reads the kind. Primary also implies a shape,
  // and that is what lets the classification use shape_ without a null test.
  kind_ = static_cast<uint8_t>(shape_ != nullptr && !shape_->name.IsEmpty() ? ObjectKind::Primary
                                                                              : ObjectKind::Temporary);
  ClassifyDestruction();
  if (shape_ != nullptr && shape_->occluders.Size() > 0) SetFlags(0x800, false);
}

Object::Object(LODShape* shape, ObjectType* type, const CreationRecord& record, bool newVisualState)
    : Object(UseTypeShape(shape, type), record, newVisualState) {
  // Set only after the delegated constructor has run, so nothing in that constructor can rely on
  // type_.
  type_ = type;
}

Ref<Object> Object::ConstructForScript(const ObjectConstructionRecord& record, zrn::Class* descriptor) {
  // A type in the record decides the shape, and the record's own shape is then ignored.
  LODShape* const shape = record.type != nullptr ? record.type->GetShape() : record.shape;
  Ref<Object> object(new Object(shape, record.type, record.record, true));
  object->SetClass(descriptor);
  return object;
}

// Runs when the last reference goes. There are two ways out, depending on whether construction
// attached the object to a script class.
void Object::OnUsedZero() const {
  auto* const self = const_cast<Object*>(this);
  if (attachedNatively_) {
    // Made outside the context: its destructor detaches it.
    delete self;
    return;
  }
  // As a script instance's last release does: its script destructors run
  // and the instances it owns go before its members are released.
  zrn::Class* const cls = GetClass();
  zrn::ScriptContext* const context =
      cls != nullptr && cls->Module() != nullptr ? cls->Module()->Context() : nullptr;
  // Script destructors need the members intact, so they run before Destroy. Without a class,
  // module or context, or when the instance is no longer live there, the object is destroyed
  // without them.
  if (context != nullptr && context->IsLiveInstance(self)) context->RunDestructors(*cls, *self);
  zrn::Entity::Destroy(self);
}

LODShape* Object::UseTypeShape(LODShape* shape, ObjectType* type) {
  if (type == nullptr) return shape;
  // Counted even when an explicit shape wins, because the destructor releases one use for every
  // object with a type. Skipping it here would unbalance the type's count.
  type->AddShapeUse();
  return shape != nullptr ? shape : type->GetShape();
}

void Object::ClassifyDestruction() {
  if (GetObjectKind() != ObjectKind::Primary) {
    destructType_ = static_cast<uint8_t>(DestructType::NoDestruct);
    return;
  }
  const ObjectKeys& keys = GetObjectKeys();
  const RString& modelClass = ModelClass(*shape_);
  // Applies when the class is unknown and the mass is at or above kBuildingMass. A lighter model
  // with an unknown or missing class becomes a Tree at the end of the chain, while a named class
  // wins whatever the mass.
  DestructType type = DestructType::Building;
  if (Same(modelClass, keys.classNo)) {
    type = DestructType::NoDestruct;
  } else if (Same(modelClass, keys.classEngine)) {
    type = DestructType::Engine;
  } else if (Same(modelClass, keys.classWreck)) {
    type = DestructType::Wreck;
  } else if (Same(modelClass, keys.classBuilding)) {
    type = DestructType::Building;
  } else if (Same(modelClass, keys.classTree)) {
    type = DestructType::Tree;
  } else if (Same(modelClass, keys.classTent)) {
    type = DestructType::Tent;
  } else if (shape_->mass < kBuildingMass) {
    type = DestructType::Tree;
  }
  destructType_ = static_cast<uint8_t>(type);
}

void Object::AttachToNativeClass(const char* className) {
  if (!attachedNatively_) return;
  const ObjectScripts& scripts = CurrentObjectScripts();
  zrn::Class* const cls = scripts.NativeClass(className);
  // Nothing is detached until a different class has been found, so a failed lookup leaves the
  // object on its present class.
  if (cls == nullptr || cls == GetClass()) return;
  scripts.DetachInstance(*this);
  scripts.AttachInstance(*this, *cls);
}

Object::~Object() {
  // Detaching comes first, while the object is still whole. The type is used before it is freed,
  // and its reference is dropped last, after the shape and the visual state.
  CurrentObjectScripts().DetachInstance(*this);
  if (type_ != nullptr) type_->ReleaseShapeUse();
  // The split copies keyed by this object must not outlive it.
  ForgetShadowSplits();
  damage_.reset();
  shape_.Free();
  visualState_.Free();
  type_.Free();
}

// --- identity ----------------------------------------------------------------------------------

void Object::SetId(int64_t id) {
  // Keeps the low 32 bits, going through unsigned types to do so. An id of 41 gives creation id 41
  // and entity id 42, and DebugName subtracts the 1 again to print 41.
  creationId_ = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id)));
  zrn::Entity::SetId(id + 1);
}

void Object::SetIdRecord(const CreationRecord& record) {
  // Both ids are taken as recorded, without the offset of 1 that SetId adds.
  creationId_ = record.creationId;
  zrn::Entity::SetId(record.objectId);
}

RString Object::DebugName() const {
  const char* const model = shape_ != nullptr && !shape_->name.IsEmpty() ? ShortModelName(shape_->name.CStr())
                                                                         : "<no shape>";
  char text[1200];
  if (Id() > 0) {
    // An id the World or the Landscape gave: the object id is that id + 1.
    std::snprintf(text, sizeof text, "%" PRId64 ": %s", Id() - 1, model);
  } else if (creationId_ >= 0) {
    // Reached for ids of 0 or below, which includes map objects with their negative ids; those
    // print the creation id when they have one.
    std::snprintf(text, sizeof text, "%d: %s", creationId_, model);
  } else {
    std::snprintf(text, sizeof text, "NOID %s", model);
  }
  return RString(text);
}

// --- engine entity -----------------------------------------------------------------------------

const char* Object::GetName() { return type_ != nullptr ? type_->GetClassName().CStr() : ""; }

Matrix4 Object::GetTransform() const {
  // An object without a visual state sits at the identity, and the two world setters below ignore
  // it. The functions that go through GetVisualState have no such fallback.
  return visualState_ != nullptr ? visualState_->Transform() : kIdentityMatrix4;
}

void Object::SetWorldTransform(const Matrix4& transform) {
  if (visualState_ != nullptr) visualState_->SetTransform(transform);
}

void Object::SetWorldOrigin(const Vector3& origin) {
  if (visualState_ != nullptr) visualState_->SetPosition(origin);
}

zrn::Bounds Object::GetWorldBounds() const {
  if (shape_ == nullptr) return zrn::Entity::GetWorldBounds();
  // The model's box turned with the object, around its position.
  const Matrix4 transform = GetTransform();
  // Starts inside out, with the minimum at the largest float and the maximum at the lowest, so the
  // first corner replaces both.
  zrn::Bounds bounds;
  for (int axis = 0; axis < 3; ++axis) {
    bounds.mins[axis] = 3.4028235e38f;
    bounds.maxs[axis] = -3.4028235e38f;
  }
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the corner number picks one axis's end: corner 5 is binary 101 and takes maximum
    // x, minimum y and maximum z. All eight are needed because a rotation can make any of them the
    // outermost.
    const Vector3 local{(corner & 1) ? shape_->minMax[1].x : shape_->minMax[0].x,
                        (corner & 2) ? shape_->minMax[1].y : shape_->minMax[0].y,
                        (corner & 4) ? shape_->minMax[1].z : shape_->minMax[0].z};
    const Vector3 world = transform.TransformPoint(local);
    const float values[3] = {world.x, world.y, world.z};
    for (int axis = 0; axis < 3; ++axis) {
      bounds.mins[axis] = std::min(bounds.mins[axis], values[axis]);
      bounds.maxs[axis] = std::max(bounds.maxs[axis], values[axis]);
    }
  }
  return bounds;
}

Object* GameObjectOf(zrn::Entity* entity) {
  // Every game object, and only a game object, carries the object
  // transform component as its own.
  if (entity == nullptr || entity->GetOwnComponent() != &DummyTransformComponent::Instance()) return nullptr;
  // The component test stands in for a dynamic_cast. A class that returned this component without
  // deriving from Object would make the cast invalid.
  return static_cast<Object*>(entity);
}

zrn::EntityComponent* Object::GetOwnComponent() const {
  // The cast only fits the return type. The instance is a constant object shared by all, so
  // nothing may be written through this pointer.
  return const_cast<DummyTransformComponent*>(&DummyTransformComponent::Instance());
}

const zrn::TransformComponent& Object::GetTransformComponent() const { return DummyTransformComponent::Instance(); }

void Object::Move(const Matrix4& transform) {
  // The landscape goes first, and the body then receives the transform the object actually has
  // afterwards, not the argument. A kinematic body is left alone; MoveInGrid does the landscape
  // step only.
  CurrentObjectLandscape().MoveObject(*this, transform);
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body != nullptr && !body->IsKinematic()) body->SetTransform(GetTransform());
}

void Object::MoveInGrid(const Matrix4& transform) { CurrentObjectLandscape().MoveObject(*this, transform); }

// Writes the visual state alone: neither the landscape's grid nor a physics body is told. Use Move
// or MoveInGrid when those must follow.
void Object::SetTransform(const Matrix4& transform) { GetVisualState().SetTransform(transform); }

// --- type and visual state ---------------------------------------------------------------------

void Object::SetFramePosition(const Vector3& position) { GetVisualState().SetPosition(position); }
void Object::SetFrameTransformGeneral(const Matrix4& transform) { GetVisualState().SetTransformGeneral(transform); }
void Object::SetFrameTransformDetect(const Matrix4& transform) { GetVisualState().SetTransformDetect(transform); }
void Object::SetFrameDirectionAndUp(const Vector3& direction, const Vector3& up) {
  GetVisualState().SetDirectionAndUp(direction, up);
}
void Object::SetFrameOrientation(const Matrix3& orientation) { GetVisualState().SetOrientation(orientation); }
void Object::SetFrameOrientationGeneral(const Matrix3& orientation) {
  GetVisualState().SetOrientationGeneral(orientation);
}
void Object::SetFrameScale(float scale) { GetVisualState().SetScale(scale); }

void Object::SetDirectionAndUpRaw(const Vector3& direction, const Vector3& up) {
  Matrix3 orientation;
  orientation.SetDirectionAndUp(direction, up);
  // The orientation is built first and stored through the call that leaves the kept scale as it
  // is, as in the other Raw setters.
  GetVisualState().SetOrientationKeepScale(orientation);
}

void Object::SetOrientationRaw(const Matrix3& orientation) { GetVisualState().SetOrientationKeepScale(orientation); }

void Object::SetUpAndDirectionRaw(const Vector3& up, const Vector3& direction) {
  Matrix3 orientation;
  orientation.SetUpAndDirection(up, direction);
  GetVisualState().SetOrientationKeepScale(orientation);
}

Matrix4 Object::CopyTransform() const { return GetVisualState().Transform(); }

// Dereferences without a test, so the object must have a visual state. One constructed with
// newVisualState false needs to be given one before this is called.
ObjectVisualState& Object::GetVisualState() const { return *visualState_; }

// The base object has a single state, so the time or age passed in makes no difference.
ObjectVisualState& Object::GetVisualStateAt(float) const { return *visualState_; }

// --- model values ------------------------------------------------------------------------------

Color Object::GetDamageSpotColor() const { return Color(0.006f, 0.005f, 0.0025f, 1.0f); }

const Color& Object::GetColor() const { return kWhite; }

float Object::GetMass() const { return shape_ != nullptr ? shape_->mass : 0.0f; }

float Object::GetInvMass() const {
  if (shape_ == nullptr) return 1.0f;
  // A mass of 50 gives 0.02. A mass of 0 or less gives a very large finite value instead of a
  // division by zero, while an object without a shape gives 1 although its mass reads 0.
  return shape_->mass > 0.0f ? 1.0f / shape_->mass : 1e10f;
}

Vector3 Object::GetCenterOfMass(const FrameBase& frame) const {
  // Without a shape the model origin is used, which lands on the frame's position.
  return frame.Transform().TransformPoint(shape_ != nullptr ? shape_->centerOfMass : Vector3{});
}

float Object::GetGeometryRadius(const ObjectVisualState& state) const {
  return shape_ != nullptr ? shape_->geometrySphere * state.Scale() : 0.0f;
}

uint32_t Object::GetShapeFlags() const { return shape_ != nullptr ? shape_->special : 0u; }

// --- landscape and geometry queries ------------------------------------------------------------

bool Object::IsChangedState() const {
  if (!IsStaticMapObject()) return true;
  // A map object counts as changed once it is destroyed, has begun its destroy phase or carries
  // any damage. Other objects always count, by the test above.
  return IsDestroyedFlag() || destroyPhase_ != 0 || GetDamage() > 0.0f;
}

bool Object::IsRoadwayActive() const {
  const DestructType type = GetDestructType();
  // Only a destroyed tree or tent loses its roadway; a destroyed building keeps it.
  return !(IsDestroyedFlag() && (type == DestructType::Tree || type == DestructType::Tent));
}

float Object::CollisionRadius(const ObjectVisualState& state) const {
  return shape_ != nullptr ? shape_->boundingSphere * state.Scale() : 0.0f;
}

float Object::ViewDensity(int32_t) const { return shape_ != nullptr ? shape_->viewDensity : -100.0f; }

float Object::FireDensity() const { return ViewDensity(0); }

std::array<float, 2> Object::ExplosionArmor() const {
  // The pair is an armor and its inverse, and the fallback keeps that relation: 1 / 200 = 0.005.
  if (shape_ == nullptr) return {200.0f, 0.005f};
  return {shape_->armor, shape_->invArmor};
}

int32_t Object::AnimationPhases(int32_t level) const {
  if (shape_ == nullptr) return 0;
  const Shape* const shape = shape_->LevelShape(level);
  if (shape == nullptr || shape->FaceCount() == 0) return 0;
  // A missing or faceless level has 0 phases, a still one 1 and an animated one 2.
  return GetLevelAnimationKind(level) == 2 ? 2 : 1;
}

int32_t Object::GetLevelAnimationKind(int32_t level) const {
  if (shape_ == nullptr) return 0;
  const Shape* const shape = shape_->LevelShape(level);
  if (shape == nullptr) return 0;
  // Tested before the model's own animation type, so a destruction animates even a model that is
  // otherwise still.
  if (IsDestroyAnimated()) return 2;
  switch (shape_->animationType) {
    // Type 1 needs one of these bits on the level itself, so one model can have both animated and
    // still levels; type 2 depends on the model's skeleton and is the same for every level.
    case 1: return (shape->special & 0x900u) != 0 ? 2 : 0;
    case 2: return shape_->skeleton != nullptr ? 2 : 0;
    default: return 0;
  }
}

float Object::VisibleSize(const ObjectVisualState& state) const {
  return shape_ != nullptr ? shape_->boundingSphere * state.Scale() : 0.0f;
}

Vector3 Object::GetLandContactOffset() const { return shape_ != nullptr ? -shape_->boundingCenter : Vector3{}; }

Vector3 Object::GetShapeOffset() const { return shape_ != nullptr ? -shape_->boundingCenter : Vector3{}; }

Vector3 Object::GetAimPoint(const Matrix4& world) const {
  // The geometry centre is a model-space point and follows the object's rotation; without a shape
  // the position itself is the aim point.
  return shape_ != nullptr ? world.TransformPoint(shape_->geometryCenter) : world.position;
}

// --- views and positions -----------------------------------------------------------------------

Vector3 Object::PositionModelToWorld(const Vector3& point) const { return GetTransform().TransformPoint(point); }

Vector3 Object::DirectionModelToWorld(const Vector3& direction) const {
  return GetTransform().TransformDirection(direction);
}

void Object::LimitView(int32_t viewKind, ObjectView& view) const {
  const float fieldOfView = FiniteOrZero(view.fieldOfView);
  // Masking out bit 2 leaves zero only for kinds 0 and 2, which get the narrow range; every other
  // kind gets the wide one. A field of view of 1.2 stays 1.2 for kind 1 but becomes 0.85 for kind
  // 0.
  if ((viewKind & ~0x2) != 0) {
    view.fieldOfView = std::clamp(fieldOfView, 0.01f, 1.5f);
  } else {
    view.fieldOfView = std::clamp(fieldOfView, 0.42f, 0.85f);
  }
  view.heading = WrapAngle(view.heading);
  // A pitch that is not finite becomes 0 before the clamp, since clamping would pass a NaN
  // through. The field of view is treated the same way and so ends at its lower limit.
  view.pitch = std::clamp(FiniteOrZero(view.pitch), -kPitchLimit, kPitchLimit);
}

ObjectView Object::GetInitialView(int32_t viewKind) const {
  ObjectView view;
  view.heading = WrapAngle(0.0f);
  view.pitch = WrapAngle(viewKind == 2 || viewKind == 3 ? 0.1f : 0.0f);
  // Lies inside both ranges of LimitView, so the first limiting leaves it unchanged.
  view.fieldOfView = 0.7f;
  return view;
}

Vector3 Object::GetViewDirection() const { return GetVisualState().Orientation().Direction(); }

Matrix4 Object::GetCameraTransform(int32_t) const {
  Matrix4 transform = GetVisualState().Transform();
  AdjustViewTransform(0, transform);
  return transform;
}

void Object::SetPositionInGrid(const Vector3& position) { CurrentObjectLandscape().MoveObjectTo(*this, position); }

// A class outside 0 to 7 is not tested against the mask, which also keeps the shift in range, and
// goes to the manager every time.
void Object::MarkNetworkDirty(int32_t updateClass) {
  // A class already marked is marked: every dirty list takes an object when
  // its first class is set, so a repeated mark (an inventory move marks the
  // item and its holders several times) has nothing left to do.
  if (updateClass >= 0 && updateClass < 8 && (DirtyMask() & (1u << updateClass)) != 0) return;
  GetNetworkManager().MarkObjectDirty(*this, updateClass);
}

void Object::ScriptSetPosition(const Vector3& position) {
  if (!CanBePositioned()) {
    LstF("%s: only the server sets its position; SetPosition ignored", GetDebugName());
    return;
  }
  // The history is cleared before the move, and OnPositionChanged runs after it so that it sees
  // the new position.
  ResetStateHistory();
  SetPositionInGrid(position);
  OnPositionChanged();
  // Split along the terrain it stood on.
  ForgetShadowSplits();
}

void Object::ForgetShadowSplits() {
  // The entry doubles as a flag that the scene holds splits for this object. Without one the call
  // costs nothing, so repeated calls, and the one in the destructor, are harmless.
  if (!shadowCacheEntry_) return;
  CurrentObjectScene().ForgetSplits(*this);
  shadowCacheEntry_.reset();
}

void Object::ScriptSetOrientation(const Vector3& angles) {
  // Scripts pass degrees, so 90 becomes about 1.5708 before the angles are applied. The position
  // update class is marked last, once the new orientation is in place.
  SetAngles(angles * kRadiansPerDegree);
  Update();
  ResetStateHistory();
  MarkNetworkDirty(NMCUpdatePosition);
}

Vector3 Object::ScriptGetDirection() const {
  Vector3 direction = GetVisualState().Orientation().Direction();
  // The stored axis can carry the object's scale, so it is normalized to give scripts a pure
  // direction.
  direction.Normalize();
  return direction;
}

void Object::ScriptSetDirection(const Vector3& direction) { SetDirectionAndUpRaw(direction, Vector3{0.0f, 1.0f, 0.0f}); }

// The contact and post-simulation handlers belong with the physics bodies.
void Object::EOnContact(zrn::Entity*, const void*) {}

// --- networked object --------------------------------------------------------------------------

int64_t Object::GetObjectId() const { return Id() < 0 ? Id() : 0; }

const char* Object::GetDebugName() const {
  // Kept in a member because the caller gets a bare pointer into it. The next call on this object
  // replaces the text, so the pointer should not be stored.
  debugName_ = DebugName();
  return debugName_.CStr();
}

bool Object::IsKindOf(NetworkObjectKind kind) const {
  return kind == NetworkObjectKind::Object || NetworkObject::IsKindOf(kind);
}

void Object::PinCell() {
  // Only a static map object has a grid cell encoded in its id. PinCell and ReleaseCell derive the
  // cell from the id each time, so the id must not change between a pin and its release.
  if (!IsStaticMapObject()) return;
  const ObjectId id(static_cast<uint64_t>(Id()));
  CurrentObjectLandscape().AddCellRef(static_cast<int32_t>(id.GridX()), static_cast<int32_t>(id.GridZ()));
}

void Object::ReleaseCell() {
  if (!IsStaticMapObject()) return;
  const ObjectId id(static_cast<uint64_t>(Id()));
  CurrentObjectLandscape().ReleaseCellRef(static_cast<int32_t>(id.GridX()), static_cast<int32_t>(id.GridZ()));
}

bool Object::IsCellLoaded(int64_t objectId, bool inUse) {
  // Ids of 0 and above carry no cell and count as loaded. A negative id is decoded to its cell,
  // and inUse chooses which question the landscape is asked.
  if (objectId >= 0) return true;
  const ObjectId id(static_cast<uint64_t>(objectId));
  const auto x = static_cast<int32_t>(id.GridX());
  const auto z = static_cast<int32_t>(id.GridZ());
  ObjectLandscape& landscape = CurrentObjectLandscape();
  return inUse ? landscape.IsCellInUse(x, z) : landscape.IsCellReady(x, z, 100);
}

void Object::SetNetworkId(const NetworkId&) { ErrF("Cannot set network id"); }

NetworkId Object::GetNetworkId() const {
  const ObjectKind kind = GetObjectKind();
  if (kind != ObjectKind::Primary && kind != ObjectKind::Road && kind != ObjectKind::Decal) {
    // The error is only reported; an id is still built from the object's own id below.
    ErrF("Type is not primary for object %s", DebugName().CStr());
  }
  return NetworkId(1, Id());
}

Vector3 Object::GetNetworkPosition() const { return GetTransform().position; }

void Object::SetLocal(bool) { ErrF("Object is always local"); }

void Object::DestroyObject() { ErrF("Cannot remove primary object"); }

int32_t Object::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return 42;
    case NMCUpdateGeneric: return 43;
    case NMCUpdateDamage: return 84;
    // The base object has message types for just these three classes, and -1 stands for none.
    default: return -1;
  }
}


// --- classification ----------------------------------------------------------------------------

namespace {

// Property names are interned too, so the lookup compares blocks, not texts.
const RString& GeometryPropertyValue(const LODShape& shape, const InternedString& name) {
  // Static because the function returns a reference: a missing level or property needs an empty
  // string that outlives the call.
  static const RString kNone;
  const Shape* const level = shape.LevelShape(shape.geometryLevel);
  if (level == nullptr) return kNone;
  for (int i = 0; i < level->properties.Size(); ++i) {
    // The first property of that name wins; later duplicates are not reached.
    if (level->properties[i].name == name) return level->properties[i].value.GetRString();
  }
  return kNone;
}

}  // namespace

const RString& ModelClass(const LODShape& shape) { return GeometryPropertyValue(shape, GetObjectKeys().propertyClass); }

const RString& ModelSimulation(const LODShape& shape) {
  return GeometryPropertyValue(shape, GetObjectKeys().propertySimulation);
}

int32_t GetLandscapeObjectKind(const Object& object) {
  // Tested before the shape, so a road object is recognised even without a model.
  if (object.IsKindOf(NetworkObjectKind::Road)) return 4;
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return 0;
  const ObjectKeys& keys = GetObjectKeys();
  const RString& simulation = ModelSimulation(*shape);
  if (Same(simulation, keys.simulationHouse)) return 16;
  if (Same(simulation, keys.simulationRoad)) {
    // A model that says it is a road while the object is not one is reported and treated as kind
    // 0.
    ErrF("Late road detection");
    return 0;
  }
  if (Same(simulation, keys.simulationForest)) return 8;
  if (Same(simulation, keys.simulationBushSoft) || Same(simulation, keys.simulationBushHard) ||
      Same(simulation, keys.simulationTreeSoft) || Same(simulation, keys.simulationTreeHard)) {
    return 0;
  }
  // A simulation that is named but matched nothing above gives 3, while a model without one gives
  // 0, the same as bushes and single trees.
  return simulation.IsEmpty() ? 0 : 3;
}
