/*
 * Keeps a car's chassis body, its raycast vehicle and the wheel ray caster together and turns
 * wheel commands into Bullet's per-wheel data. CreateVehiclePhysics builds the chassis controller,
 * registers the vehicle as an action of the dynamics world and hands it over through Attach;
 * wheels are added after that. The engine, brake and steering setters write into btWheelInfo and
 * wake the chassis when a value changes, while the getters read what the vehicle left there and in
 * the wheel's extra state. With no vehicle or a bad wheel index, commands do nothing and queries
 * give zero or null.
 */
#include "src/physics/bullet_vehicle_controller.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cfloat>
#include <cmath>

#include "src/base_world/entity.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/collision_record.h"
#include "src/physics/physics_lock_hold.h"
#include "src/physics/physics_material.h"

namespace zrn {
namespace bullet_vehicle_controller {

// Bullet's tyre sits this far outside the radius the car gives.
constexpr float kTyreOffset = 0.0125f;
// Half a km/h: slower rims and grounds do not spin.
constexpr float kSpinSpeed = 0.1388889f;

bool Finite(float value) { return std::isfinite(value); }

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Entity* EntityOf(const btCollisionObject* object) {
  const CollisionRecord* const record = object != nullptr ? RecordOf(object) : nullptr;
  return record != nullptr ? record->entity : nullptr;
}

}  // namespace bullet_vehicle_controller

const TypeInfo BulletVehicleController::kTypeInfo{"BulletVehicleController"};

BulletVehicleController::BulletVehicleController(BulletWorld& world, Entity* entity,
                                                 std::unique_ptr<btRigidBody> body, const Vector3& offset)
    : BulletDynamicControllerNC(world, entity, std::move(body), offset) {}

// The dynamics world holds a bare pointer to the vehicle, so the action leaves it before the
// vehicle is freed, and the vehicle goes before the ray caster it refers to. World() is null when
// the physics world was destroyed first.
BulletVehicleController::~BulletVehicleController() {
  if (vehicle_ != nullptr && World() != nullptr) World()->Dynamics().removeAction(vehicle_.get());
  vehicle_.reset();
  raycaster_.reset();
}

// Takes ownership of both. Moving the unique_ptrs leaves the objects where they are, so the
// vehicle's reference to the ray caster and the action pointer registered in the dynamics world
// stay valid.
void BulletVehicleController::Attach(std::unique_ptr<VehicleRaycaster> raycaster,
                                     std::unique_ptr<BulletRaycastVehicle> vehicle) {
  raycaster_ = std::move(raycaster);
  vehicle_ = std::move(vehicle);
}

const btWheelInfo* BulletVehicleController::Wheel(int32_t wheel) const {
  if (vehicle_ == nullptr || wheel < 0 || wheel >= vehicle_->getNumWheels()) return nullptr;
  return &vehicle_->getWheelInfo(wheel);
}

btWheelInfo* BulletVehicleController::Wheel(int32_t wheel) {
  if (vehicle_ == nullptr || wheel < 0 || wheel >= vehicle_->getNumWheels()) return nullptr;
  return &vehicle_->getWheelInfo(wheel);
}

// Needs vehicle_ to be set; the callers have already got a wheel from it.
void BulletVehicleController::WakeForInput() {
  if (!vehicle_->WheelWakeDisabled()) Body().activate();
}

int32_t BulletVehicleController::GetWheelCount() const {
  return vehicle_ != nullptr ? vehicle_->getNumWheels() : 0;
}

bool BulletVehicleController::AddWheel(const Vector3& connectionPoint, const Vector3& suspension,
                                       const Vector3& axle, float radius, const VehicleTuning* tuning,
                                       PhysicsMaterial& material) {
  namespace local = bullet_vehicle_controller;
  if (vehicle_ == nullptr || !material.IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) return false;
  const VehicleTuning values = tuning != nullptr ? *tuning : VehicleTuning{};
  const bool finite = connectionPoint.IsFinite() && suspension.IsFinite() && axle.IsFinite() &&
                      local::Finite(radius) && local::Finite(values.suspensionStiffness) &&
                      local::Finite(values.suspensionCompression) &&
                      local::Finite(values.suspensionRelaxation) &&
                      local::Finite(values.maxSuspensionTravel) && local::Finite(values.rollInfluence) &&
                      local::Finite(values.maxSuspensionForce);
  if (!finite) return false;
  float restLength = 0.0f;
  Vector3 direction = suspension;
  // The vector's length becomes the rest length and the unit vector the direction: (0, -0.5, 0)
  // gives 0.5 and (0, -1, 0). A near-zero vector would blow up in the division, so it is passed on
  // as it is with a rest length of 0.
  if (suspension.SquaredSize() > FLT_MIN) {
    restLength = suspension.Size();
    direction = suspension * (1.0f / restLength);
  }
  btRaycastVehicle::btVehicleTuning bullet;
  bullet.m_suspensionStiffness = values.suspensionStiffness;
  bullet.m_suspensionCompression = values.suspensionCompression;
  bullet.m_suspensionDamping = values.suspensionRelaxation;
  bullet.m_maxSuspensionTravelCm = values.maxSuspensionTravel;
  bullet.m_maxSuspensionForce = values.maxSuspensionForce;
  vehicle_->AddWheel(local::ToBt(connectionPoint), local::ToBt(direction), local::ToBt(axle), restLength,
                     radius + local::kTyreOffset, bullet, values.rollInfluence,
                     static_cast<BulletPhysicsMaterial&>(material));
  return true;
}

void BulletVehicleController::ApplyEngineForce(int32_t wheel, float force) {
  btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr || !std::isfinite(force)) return;
  // The car sets its wheels every step: only a change is input, else the
  // chassis could never fall asleep.
  if (info->m_engineForce == force) return;
  info->m_engineForce = force;
  WakeForInput();
}

void BulletVehicleController::SetBrake(int32_t wheel, float brake) {
  btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr || !std::isfinite(brake) || info->m_brake == brake) return;
  info->m_brake = brake;
  WakeForInput();
}

void BulletVehicleController::SetSteering(int32_t wheel, float angle) {
  btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr || !std::isfinite(angle) || info->m_steering == angle) return;
  info->m_steering = angle;
  WakeForInput();
}

float BulletVehicleController::GetSteering(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  return info != nullptr ? info->m_steering : 0.0f;
}

float BulletVehicleController::GetWheelAngle(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  return info != nullptr ? info->m_rotation : 0.0f;
}

float BulletVehicleController::GetWheelAngularVelocity(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr) return 0.0f;
  const float step = BulletRaycastVehicle::State(*info).stepTime;
  return step != 0.0f ? info->m_deltaRotation / step : 0.0f;
}

float BulletVehicleController::GetWheelSuspensionLength(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  return info != nullptr ? info->m_raycastInfo.m_suspensionLength : 0.0f;
}

// Positive while the spring is shorter than at rest: a rest length of 0.5 and a current length of
// 0.375 give 0.125.
float BulletVehicleController::GetWheelCompression(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  return info != nullptr ? info->getSuspensionRestLength() - info->m_raycastInfo.m_suspensionLength : 0.0f;
}

// Takes the rest length, not the current suspension length, so the point is the bottom of the
// wheel at rest length and does not rise with compression.
Vector3 BulletVehicleController::GetWheelEndPosition(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr) return {};
  const btTransform& chassis = Body().getWorldTransform();
  const btVector3 direction = chassis.getBasis() * info->m_wheelDirectionCS;
  return bullet_vehicle_controller::FromBt(chassis * info->m_chassisConnectionPointCS +
                                           direction * (info->getSuspensionRestLength() + info->m_wheelsRadius));
}

// A wheel on ground without an entity also gives null, so null does not prove that the wheel is in
// the air.
Entity* BulletVehicleController::HasWheelContact(int32_t wheel) const {
  const btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr) return nullptr;
  const BulletRaycastVehicle::WheelState& state = BulletRaycastVehicle::State(*info);
  return state.contactKind != 0 ? bullet_vehicle_controller::EntityOf(state.ground) : nullptr;
}

// For a valid wheel the contact point and suspension length are written even when the result is
// false; the ray value, normal, owner and material then keep what the caller had in them. state is
// cleared first and set last, so for such a wheel it is non-zero just when true is returned.
bool BulletVehicleController::GetWheelContact(int32_t wheel, WheelContact& contact) const {
  const btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr) return false;
  contact.point = bullet_vehicle_controller::FromBt(info->m_raycastInfo.m_contactPointWS);
  contact.suspensionLength = info->m_raycastInfo.m_suspensionLength;
  contact.state = 0;
  const BulletRaycastVehicle::WheelState& state = BulletRaycastVehicle::State(*info);
  Entity* const owner = bullet_vehicle_controller::EntityOf(state.ground);
  if (state.contactKind == 0 || owner == nullptr) return false;
  contact.rayValue = state.hitFraction;
  contact.normal = bullet_vehicle_controller::FromBt(info->m_raycastInfo.m_contactNormalWS);
  contact.groundOwner = owner;
  contact.material = state.hitMaterial != nullptr ? state.hitMaterial->Owner() : nullptr;
  contact.state = state.contactKind;
  return true;
}

// Compares the speed of the rim with the speed of the chassis at the wheel's mounting point, taken
// along the steered forward axis. A rim at 12 over ground at 10 gives 0.2, and a locked wheel over
// the same ground gives -1. The result is a ratio on the ground but a speed in the air.
float BulletVehicleController::GetWheelSpin(int32_t wheel) const {
  namespace local = bullet_vehicle_controller;
  const btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr) return 0.0f;
  // The wheel's forward axis in chassis space, turned by its steering.
  const btVector3 right = info->m_wheelAxleCS;
  const btVector3 up = -info->m_wheelDirectionCS;
  btVector3 forward = right.cross(up);
  if (forward.length2() > 0.0f) forward.normalize();
  forward = forward.rotate(btVector3(0, 1, 0), info->m_steering);
  const btRigidBody& chassis = Body();
  const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
  // Velocity of the mounting point: the linear part plus the turn rate crossed with its arm in
  // world axes. The transposed basis below brings it back to chassis space, where forward is
  // given.
  const btVector3 velocity =
      chassis.getLinearVelocity() + chassis.getAngularVelocity().cross(basis * info->m_chassisConnectionPointCS);
  const float ground = (basis.transpose() * velocity).dot(forward);
  const float rim = GetWheelAngularVelocity(wheel) * info->m_wheelsRadius;
  if (std::fabs(rim) < local::kSpinSpeed && std::fabs(ground) < local::kSpinSpeed) return 0.0f;
  if (BulletRaycastVehicle::State(*info).contactKind == 0) return std::fabs(rim);
  // The ground may be exactly still while the rim turns fast enough to pass the test above; a
  // division would give infinity, so the rim speed is returned instead of a ratio.
  if (ground == 0.0f) return rim;
  return rim / ground - 1.0f;
}

bool BulletVehicleController::SetWheelMaterial(int32_t wheel, PhysicsMaterial* material) {
  btWheelInfo* const info = Wheel(wheel);
  if (info == nullptr || material == nullptr || !material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) {
    return false;
  }
  auto* const tyre = static_cast<BulletPhysicsMaterial*>(material);
  BulletRaycastVehicle::State(*info).tyre = tyre;
  // The friction is copied, so the tyre pointer and m_frictionSlip have to be changed together, as
  // here.
  info->m_frictionSlip = tyre->Contact().friction;
  return true;
}

// Does not wake a sleeping chassis, unlike the engine, brake and steering setters.
void BulletVehicleController::SetWheelRadius(int32_t wheel, float radius) {
  btWheelInfo* const info = Wheel(wheel);
  if (info != nullptr && std::isfinite(radius)) info->m_wheelsRadius = radius;
}

void BulletVehicleController::SetWheelWakeDisabled(bool disabled) {
  if (vehicle_ != nullptr) vehicle_->SetWheelWakeDisabled(disabled);
}

// Returns null and leaves the entity alone when it already has a controller, when the mass is not
// a positive finite number or when the centre is not finite. On success the entity owns the
// controller and the returned pointer is borrowed.
BulletVehicleController* BulletWorld::CreateVehiclePhysics(Entity* entity, const Vector3& centerOfMass,
                                                           float mass, const GeometryElement* elements,
                                                           int32_t count,
                                                           std::unique_ptr<VehicleRaycaster> raycaster) {
  if (entity == nullptr || entity->GetPhysicsController() != nullptr) return nullptr;
  if (!std::isfinite(mass) || mass <= 0.0f || !IsFinite(centerOfMass)) return nullptr;
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr, btVector3(0, 0, 0));
  info.m_linearDamping = 0.2f;
  info.m_angularDamping = 0.2f;
  info.m_linearSleepingThreshold = 1.0f;
  info.m_angularSleepingThreshold = 1.0f;
  const PhysicsLockHold hold(PhysicsLock());
  auto body = std::make_unique<btRigidBody>(info);
  // Built with mass 0, the body is marked static by Bullet; the flags are cleared so the chassis
  // counts as a moving one.
  body->setCollisionFlags(0);
  auto made = std::make_unique<BulletVehicleController>(*this, entity, std::move(body), centerOfMass);
  BulletVehicleController* const controller = made.get();
  controllers_.insert(controller);
  entity->SetPhysicsController(std::move(made));
  controller->SetTransformDirect(entity->GetTransform());
  if (count != 0) controller->SetGeometry(elements, count, -1);
  btRigidBody& chassis = controller->Body();
  if (controller->HasShape()) {
    btVector3 inertia(0, 0, 0);
    chassis.getCollisionShape()->calculateLocalInertia(mass, inertia);
    chassis.setMassProps(mass, inertia);
    chassis.updateInertiaTensor();
  }
  if (raycaster == nullptr) raycaster = std::make_unique<VehicleRaycaster>(Dynamics(), &Manager());
  auto vehicle = std::make_unique<BulletRaycastVehicle>(chassis, *raycaster);
  Dynamics().addAction(vehicle.get());
  controller->Attach(std::move(raycaster), std::move(vehicle));
  // Bullet sorts a body into its moving or static bodies as it is added, so this follows the mass
  // and the flags. Without a shape the chassis stays out of the world.
  if (controller->HasShape()) Enter(*controller, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Replays the entity's present flags and events as a change from none, since they were set
  // before the controller existed.
  controller->OnFlagsChanged(*entity, 0, entity->Flags());
  controller->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());
  return controller;
}

}  // namespace zrn
