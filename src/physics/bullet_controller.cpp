#include "src/physics/bullet_controller.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"

namespace zrn {

const TypeInfo BulletController::kTypeInfo{"BulletController"};
const TypeInfo BulletDynamicController::kTypeInfo{"BulletDynamicController"};
const TypeInfo BulletDynamicControllerNC::kTypeInfo{"BulletDynamicControllerNC"};

namespace {

constexpr int kTreeChildren = 250;

btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
bool IsFinite(float value) { return std::isfinite(value); }

}  // namespace

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const Matrix4& m) {
  for (const float value : m.orientation.m) {
    if (!std::isfinite(value)) return false;
  }
  return IsFinite(m.position);
}

btTransform ToBullet(const Matrix4& matrix) {
  const Matrix3& r = matrix.orientation;
  const btMatrix3x3 basis(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2));
  return btTransform(basis, ToBullet(matrix.position));
}

// The rows are the images of the axes, as the engine's matrices keep them
// in their columns.
btTransform ToBullet(const PhysicsTransform& transform) {
  const Vector3* const rows = transform.rows;
  const btMatrix3x3 basis(rows[0].x, rows[1].x, rows[2].x, rows[0].y, rows[1].y, rows[2].y, rows[0].z, rows[1].z,
                          rows[2].z);
  return btTransform(basis, ToBullet(rows[3]));
}

BodyPlacement PlaceBody(const Matrix4& matrix) {
  BodyPlacement placement;
  placement.unit = matrix;
  Matrix3& axes = placement.unit.orientation;
  const Vector3 aside = axes.Aside();
  const Vector3 up = axes.Up();
  const Vector3 direction = axes.Direction();
  if (std::fabs(aside.Dot(up)) > 0.001f || std::fabs(aside.Dot(direction)) > 0.001f ||
      std::fabs(up.Dot(direction)) > 0.001f) {
    axes.SetDirectionAndUp(direction, direction.Cross(aside).Normalized());
  }
  const float scale = std::sqrt(axes.MeanSquaredScale());
  if (std::fabs(1.0f - scale) > 1e-4f) {
    axes.SetUniformScale(1.0f);
    placement.scale = scale;
  }
  return placement;
}

Matrix4 FromBullet(const btTransform& transform) {
  Matrix4 matrix;
  const btMatrix3x3& basis = transform.getBasis();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) matrix.orientation(row, column) = basis[row][column];
  }
  matrix.position = FromBullet(transform.getOrigin());
  return matrix;
}

// --- BulletController --------------------------------------------------------------

BulletController::BulletController(BulletWorld& world, Entity* entity, std::unique_ptr<btCollisionObject> object)
    : world_(&world), shapeMaker_(&world.Manager()), object_(std::move(object)) {
  record_.entity = entity;
  record_.controller = this;
  object_->setUserPointer(&record_);
}

BulletController::~BulletController() {
  if (world_ != nullptr) world_->Forget(*this);
  LetGoShapes();
}

void BulletController::DetachWorld() {
  world_ = nullptr;
  object_->setCollisionShape(nullptr);
  compound_.reset();
  LetGoShapes();
  shapeMaker_ = nullptr;
}

void BulletController::LetGoShapes() {
  if (shapeMaker_ != nullptr) {
    for (const btCollisionShape* shape : heldShapes_) shapeMaker_->LetGoShape(shape);
  }
  heldShapes_.clear();
}

bool BulletController::HasShape() const { return object_->getCollisionShape() != nullptr; }

void BulletController::SetTransform(const Matrix4& transform) { SetTransformDirect(transform); }

void BulletController::OnEventMaskChanged(Entity& entity, uint32_t oldMask, uint32_t newMask) {
  if (world_ != nullptr) world_->SetListening(&entity, oldMask, newMask);
}

Matrix4 BulletController::GetEntityTransform() const {
  Matrix4 matrix = FromBullet(object_->getWorldTransform());
  if (record_.scale != 1.0f) matrix.orientation.SetUniformScale(record_.scale);
  return matrix;
}

void BulletController::SetTransformDirect(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  const btTransform placed = ToBullet(placement.unit);
  record_.scale = placement.scale;
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
}

bool BulletController::EnableCCD(bool on) {
  const btCollisionShape* const shape = object_->getCollisionShape();
  if (!on || shape == nullptr) {
    object_->setCcdMotionThreshold(0.0f);
    object_->setCcdSweptSphereRadius(0.0f);
    return false;
  }
  float radius = 0.0f;
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    radius = static_cast<const btSphereShape*>(shape)->getRadius() * record_.scale;
    radius = radius >= 0.1f ? radius * 0.95f : 0.1f;
  } else {
    btVector3 minimum;
    btVector3 maximum;
    shape->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 extent = maximum - minimum;
    radius = extent[extent.minAxis()] * 0.5f * 0.95f;
  }
  object_->setCcdMotionThreshold(radius);
  object_->setCcdSweptSphereRadius(radius);
  return true;
}

void BulletController::MoveTo(const Matrix4& target, float dt) {
  if (!IsFinite(target) || !std::isfinite(dt) || dt <= 0.0f) return;
  const Matrix4 current = GetEntityTransform();
  const Vector3 delta = target.position - current.position;
  const btTransform from = ToBullet(PlaceBody(current).unit);
  const btTransform to = ToBullet(PlaceBody(target).unit);
  btQuaternion relative;
  (from.getBasis().transpose() * to.getBasis()).getRotation(relative);
  const float w = std::clamp(static_cast<float>(relative.w()), -1.0f, 1.0f);
  const float angle = 2.0f * std::acos(w);
  const float sine = std::sqrt(1.0f - w * w);
  const btVector3 axis = btVector3(relative.x(), relative.y(), relative.z()) / (sine != 0.0f ? sine : 1.0f);
  const btVector3 rotation = axis * angle;
  if (std::isfinite(rotation.x()) && std::isfinite(rotation.y()) && std::isfinite(rotation.z())) {
    SetAngularVelocity(FromBullet(to.getBasis() * rotation / dt));
  }
  SetVelocity(delta * (0.0333f / dt));
}

namespace {

bool IsIdentity(const PhysicsTransform& transform) {
  const PhysicsTransform identity;
  for (int row = 0; row < 4; ++row) {
    if (!(transform.rows[row] == identity.rows[row])) return false;
  }
  return true;
}

}  // namespace

void BulletController::Hold(const btCollisionShape* shape) {
  if (shapeMaker_ == nullptr) return;
  shapeMaker_->HoldShape(shape);
  heldShapes_.push_back(shape);
}

void BulletController::SetGeometry(const GeometryElement* elements, int32_t count, int32_t layerMask) {
  if (elements == nullptr || count <= 0) return;
  const uint32_t keep = layerMask == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(layerMask);
  // One plain element is the body's shape itself: a compound around a
  // single child costs every contact a second collision algorithm.
  if (count == 1 && compound_ == nullptr && object_->getCollisionShape() == nullptr && elements[0].shape != nullptr &&
      IsIdentity(elements[0].transform)) {
    const uint32_t mask = static_cast<uint32_t>(elements[0].layerMask) & keep;
    record_.childLayerMasks.assign(1, mask);
    record_.layerMask = mask;
    object_->setCollisionShape(elements[0].shape);
    Hold(elements[0].shape);
    if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
    return;
  }
  bool plain = true;
  for (int32_t i = 0; i < count; ++i) plain = plain && elements[i].flags == 0;
  auto compound = std::make_unique<btCompoundShape>(count > kTreeChildren && plain, count);
  record_.childLayerMasks.clear();
  uint32_t layers = 0;
  for (int32_t i = 0; i < count; ++i) {
    const GeometryElement& element = elements[i];
    if (element.shape == nullptr) continue;
    compound->addChildShape(ToBullet(element.transform), element.shape);
    Hold(element.shape);
    const uint32_t mask = static_cast<uint32_t>(element.layerMask) & keep;
    record_.childLayerMasks.push_back(mask);
    layers |= mask;
  }
  if (compound->getNumChildShapes() == 0) return;
  record_.layerMask = layers;
  object_->setCollisionShape(compound.get());
  compound_ = std::move(compound);
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
}

// A child's change only adds bits to the body's mask: the body still holds
// the layers of its other children.
void BulletController::SetInteractionLayer(int32_t mask, int32_t child) {
  const auto layers = static_cast<uint32_t>(mask);
  uint32_t candidate = layers;
  if (child >= 0) {
    if (static_cast<size_t>(child) >= record_.childLayerMasks.size()) return;
    uint32_t& childMask = record_.childLayerMasks[static_cast<size_t>(child)];
    if (childMask == layers) return;
    childMask = layers;
    candidate = layers | record_.layerMask;
  }
  if (candidate == record_.layerMask) return;
  record_.layerMask = candidate;
  if (inWorld_ && world_ != nullptr) world_->RefreshProxy(*object_);
}

int32_t BulletController::GetInteractionLayer(int32_t child) const {
  if (child < 0) return static_cast<int32_t>(record_.layerMask);
  if (static_cast<size_t>(child) < record_.childLayerMasks.size()) {
    return static_cast<int32_t>(record_.childLayerMasks[static_cast<size_t>(child)]);
  }
  return 0;
}

// --- BulletDynamicController -------------------------------------------------------

BulletDynamicController::BulletDynamicController(BulletWorld& world, Entity* entity,
                                                 std::unique_ptr<btRigidBody> body)
    : BulletController(world, entity, std::move(body)) {
  Body().setMotionState(this);
}

btRigidBody& BulletDynamicController::Body() { return static_cast<btRigidBody&>(*object_); }
const btRigidBody& BulletDynamicController::Body() const { return static_cast<const btRigidBody&>(*object_); }

void BulletDynamicController::getWorldTransform(btTransform& transform) const { transform = transform_; }

void BulletDynamicController::setWorldTransform(const btTransform& transform) {
  transform_ = transform;
  if (world_ != nullptr) world_->AddMovedEntity(record_.entity);
}

void BulletDynamicController::SetTransformDirect(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  const BodyPlacement placement = PlaceBody(transform);
  btTransform placed = ToBullet(placement.unit);
  placed.setOrigin(placed * (ToBullet(Offset()) * placement.scale));
  record_.scale = placement.scale;
  transform_ = placed;
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
  Entity* const entity = record_.entity;
  if (entity != nullptr && (entity->EffectiveEventMask() & EntityEvents::kPhysicsMove) != 0) {
    entity->SendEvent(entity, EntityEvents::kPhysicsMove, 0);
  }
}

Matrix4 BulletDynamicController::GetEntityTransform() const {
  btTransform entity = transform_;
  entity.setOrigin(transform_.getOrigin() - transform_.getBasis() * (ToBullet(Offset()) * record_.scale));
  Matrix4 matrix = FromBullet(entity);
  if (record_.scale != 1.0f) matrix.orientation.SetUniformScale(record_.scale);
  return matrix;
}

void BulletDynamicController::SetVelocity(const Vector3& velocity) {
  if (!IsFinite(velocity)) return;
  const btVector3 value = ToBullet(velocity);
  Body().setLinearVelocity(value);
  // A zero velocity leaves a sleeping body asleep.
  if (!value.isZero()) Body().activate();
}

Vector3 BulletDynamicController::GetVelocity() const { return FromBullet(Body().getLinearVelocity()); }

Vector3 BulletDynamicController::GetVelocityAt(const Vector3& point) const {
  if (!IsFinite(point)) return {};
  return FromBullet(Body().getVelocityInLocalPoint(ToBullet(point) - Body().getCenterOfMassPosition()));
}

void BulletDynamicController::SetAngularVelocity(const Vector3& velocity) {
  if (!IsFinite(velocity)) return;
  const btVector3 value = ToBullet(velocity);
  Body().setAngularVelocity(value);
  if (!value.isZero()) Body().activate();
}

Vector3 BulletDynamicController::GetAngularVelocity() const { return FromBullet(Body().getAngularVelocity()); }

void BulletDynamicController::SetSleepingThresholds(float linear, float angular) {
  if (!IsFinite(linear) || !IsFinite(angular)) return;
  Body().setSleepingThresholds(linear, angular);
}

void BulletDynamicController::SetLinearFactor(const Vector3& factor) {
  if (IsFinite(factor)) Body().setLinearFactor(ToBullet(factor));
}

void BulletDynamicController::SetDamping(float linear, float angular) {
  if (!IsFinite(linear) || !IsFinite(angular)) return;
  Body().setDamping(linear, angular);
}

bool BulletDynamicController::SetActive(int32_t mode) {
  const bool was = Body().isActive();
  if (mode == 0) {
    Body().setActivationState(ISLAND_SLEEPING);
  } else if (mode == 2) {
    Body().forceActivationState(DISABLE_DEACTIVATION);
  } else {
    Body().activate(true);
  }
  return was;
}

bool BulletDynamicController::IsActive() const { return Body().isActive(); }

bool BulletDynamicController::IsDynamic() const { return !Body().isStaticOrKinematicObject(); }

bool BulletDynamicController::EnableGravity(bool enable) {
  const bool wasOff = (record_.engineFlags & CollisionRecord::kNoWorldGravity) != 0;
  if (enable) {
    record_.engineFlags &= ~CollisionRecord::kNoWorldGravity;
    Body().setFlags(Body().getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (world_ != nullptr) Body().setGravity(world_->Dynamics().getGravity());
  } else {
    record_.engineFlags |= CollisionRecord::kNoWorldGravity;
    Body().setFlags(Body().getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Body().setGravity(btVector3(0, 0, 0));
  }
  return wasOff;
}

void BulletDynamicController::SetMass(float mass) {
  if (!IsFinite(mass) || mass < 0.0f || !HasShape()) return;
  btVector3 inertia(0, 0, 0);
  if (mass > 0.0f) Body().getCollisionShape()->calculateLocalInertia(mass, inertia);
  Body().setMassProps(mass, inertia);
  Body().updateInertiaTensor();
}

float BulletDynamicController::GetMass() const {
  const float inverse = Body().getInvMass();
  return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

void BulletDynamicController::SetInertiaTensorV(const Vector3& diagonal) {
  if (!IsFinite(diagonal) || Body().getInvMass() == 0.0f) return;
  const auto inverse = [](float value) { return value != 0.0f ? 1.0f / value : 0.0f; };
  Body().setInvInertiaDiagLocal(btVector3(inverse(diagonal.x), inverse(diagonal.y), inverse(diagonal.z)));
  Body().updateInertiaTensor();
}

Vector3 BulletDynamicController::GetCenterOfMass() const { return {}; }

void BulletDynamicController::ApplyForce(const Vector3& force) {
  if (!IsFinite(force)) return;
  Body().applyCentralForce(ToBullet(force));
  Body().activate();
}

void BulletDynamicController::ApplyForceAt(const Vector3& point, const Vector3& force) {
  if (!IsFinite(point) || !IsFinite(force)) return;
  Body().applyForce(ToBullet(force), ToBullet(point) - Body().getCenterOfMassPosition());
  Body().activate();
}

void BulletDynamicController::ApplyTorque(const Vector3& torque) {
  if (!IsFinite(torque)) return;
  Body().applyTorque(ToBullet(torque));
  Body().activate();
}

// A zero impulse neither changes nor wakes the body.
void BulletDynamicController::ApplyImpulse(const Vector3& impulse, bool wake) {
  if (!IsFinite(impulse) || ToBullet(impulse).isZero()) return;
  Body().applyCentralImpulse(ToBullet(impulse));
  if (wake) Body().activate();
}

void BulletDynamicController::ApplyImpulseAt(const Vector3& point, const Vector3& impulse) {
  if (!IsFinite(point) || !IsFinite(impulse) || ToBullet(impulse).isZero()) return;
  Body().applyImpulse(ToBullet(impulse), ToBullet(point) - Body().getCenterOfMassPosition());
  Body().activate();
}

}  // namespace zrn
