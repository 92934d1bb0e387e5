/*
 * Drives a car whose wheels are rays: each step casts them against the world, turns the hits into
 * spring and friction impulses on one chassis body, and spins the wheels to match. The vehicle
 * first has its raycaster gather the bodies in a box around the rays, then cast against that list,
 * so the gathering must come before the casting. Ray results pass through each wheel's Bullet
 * record and its WheelState to the suspension, whose force then sets the limit for friction.
 * Bullet's sleeping state decides whether a step runs at all. Lengths, impulses and contact points
 * are in world space, while the wheel mounts are in chassis space.
 */
#include "src/physics/bullet_raycast_vehicle.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/collision_record.h"
#include "src/physics/heightfield_terrain_shape.h"

namespace zrn {
namespace bullet_raycast_vehicle {

// Contacts with water damp less and carry less.
constexpr float kWaterDamping = 0.75f;
// Scales the cap on the suspension force, not the spring itself.
constexpr float kWaterForce = 0.85f;
// A sleeping chassis wakes when a wheel is driven harder than this or
// still turns faster than this per step.
constexpr float kWakeEngineForce = 1.0f;
// The turn is in radians: for a wheel of radius 0.4 this is 0.0012 units of ground per step.
constexpr float kWakeRotationStep = 0.003f;
// The share of the sideways speed the friction takes out per step.
constexpr float kContactDamping = 0.2f;

// The ground as the friction sees it: a rigid body, or fixed.
btRigidBody* MovingGround(const btCollisionObject* object) {
  // A water surface may come without a body of its own.
  if (object == nullptr) return nullptr;
  // The cast drops const because the friction later pushes the ground body back.
  auto* const body = const_cast<btRigidBody*>(btRigidBody::upcast(object));
  // Bodies of inverse mass 0 come back as null, which the helpers below read as ground with no
  // speed and no give.
  return body != nullptr && body->getInvMass() > 0.0f ? body : nullptr;
}

// The velocity includes the body's spin, so a point away from the centre of mass can move while
// the centre is still.
btVector3 VelocityAt(const btRigidBody* body, const btVector3& point) {
  return body != nullptr ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition())
                         : btVector3(0, 0, 0);
}

// The effective inverse mass of a body along a direction at a point.
float InverseMassAlong(const btRigidBody* body, const btVector3& point, const btVector3& direction) {
  // Fixed ground adds nothing to the sum, as if its mass were infinite.
  if (body == nullptr) return 0.0f;
  const btVector3 arm = (point - body->getCenterOfMassPosition()).cross(direction);
  // The second term is the give from turning: a push in line with the centre of mass has arm 0 and
  // meets the plain inverse mass.
  return body->getInvMass() + arm.dot(body->getInvInertiaTensorWorld() * arm);
}

// The vehicle acts after the world has moved its bodies, and before the
// next step adds gravity to them: friction that only takes out the speed
// it finds lets the pull down a slope through every step, and a parked car
// creeps at that pull times the step. A wheel's share of the chassis'
// weight along a direction is the impulse it holds against next step's
// gravity.
float GravityShare(const btRigidBody& chassis, const btVector3& direction, float step,
                   int wheelsOnGround) {
  if (wheelsOnGround <= 0 || !(chassis.getInvMass() > 0.0f)) return 0.0f;
  // Bullet's getGravity is an acceleration, so dividing by the inverse mass makes it an impulse. A
  // pull of -1 along the direction, step 0.02, mass 1000 and 4 wheels give -1 * 0.02 * 1000 / 4 =
  // -5.
  return direction.dot(chassis.getGravity()) * step / chassis.getInvMass() /
         static_cast<float>(wheelsOnGround);
}

// The impulse that takes a share of the relative speed along the normal
// out (the bilateral constraint of the sideways friction) and holds the
// wheel's share of the weight along it.
float BilateralImpulse(const btRigidBody& chassis, const btRigidBody* ground,
                       const btVector3& point, const btVector3& normal, float weightShare) {
  // The normal must be of unit length, or the speed and the inverse mass below would be scaled by
  // it; a clearly longer one gives no impulse.
  if (normal.length2() > 1.1f) return 0.0f;
  const float relative = normal.dot(VelocityAt(&chassis, point) - VelocityAt(ground, point));
  const float diagonal = InverseMassAlong(&chassis, point, normal) + InverseMassAlong(ground, point, normal);
  // Written as a negated test so that a NaN is turned away along with 0.
  if (!(diagonal > 0.0f)) return 0.0f;
  // With a relative speed of 2, a diagonal of 0.002 and a weight share of -5, this is -0.2 * 2 /
  // 0.002 + 5 = -195. Subtracting the share pushes against the coming pull of gravity.
  return -kContactDamping * relative / diagonal - weightShare;
}

// The rolling friction of a braking or free wheel, shared among the wheels
// on the ground: within its brake it stops the chassis along its way, the
// coming step's gravity included, as a locked wheel holds a parked car.
// (Taken at the contact point, the stop would spend part of itself
// pitching the chassis and let it creep.)
float RollingFriction(const btRigidBody& chassis, const btRigidBody* ground, const btVector3& point,
                      const btVector3& forward, float maxImpulse, int wheelsOnGround, float step) {
  if (wheelsOnGround <= 0 || !(chassis.getInvMass() > 0.0f)) return 0.0f;
  // Uses the speed of the centre of mass, so pitching and turning of the chassis do not enter, and
  // adds what gravity will give it in one step.
  const btVector3 coming =
      chassis.getLinearVelocity() - VelocityAt(ground, point) + chassis.getGravity() * step;
  // For mass 1000, 0.4 of coming speed along the wheel and 4 wheels on the ground, each wheel asks
  // for -100.
  const float impulse =
      -forward.dot(coming) / chassis.getInvMass() / static_cast<float>(wheelsOnGround);
  // A brake of 60 cuts that -100 to -60, and a brake of 0 leaves the wheel rolling freely. The
  // limit must not be negative, since std::clamp needs its bounds in order.
  return std::clamp(impulse, -maxImpulse, maxImpulse);
}

// The material a ray met on a body: a mesh triangle's run, a compound
// child's slot, else the body's own slot or the one its shape carries.
const ContactMaterial* ContactOfSlot(const BulletManager& manager, int32_t slot) {
  PhysicsMaterial* const material = manager.MaterialOfSlot(slot);
  // The kind is checked before the cast below, so a slot holding another sort of material counts
  // as having none.
  if (material == nullptr || !material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) return nullptr;
  // The result points into the material and must not outlive it.
  return &static_cast<BulletPhysicsMaterial*>(material)->Contact();
}

const ContactMaterial* MaterialOf(const BulletManager* manager, const btCollisionObject& object, int32_t part,
                                  int32_t triangle) {
  if (manager == nullptr) return nullptr;
  const btCollisionShape* const shape = object.getCollisionShape();
  // A mesh triangle without a run of its own falls through to the body's and the shape's slots.
  if (const auto* const mesh = dynamic_cast<const BulletTriangleMeshShape*>(shape)) {
    if (const ContactMaterial* const run = mesh->MaterialOfTriangle(triangle)) return run;
  }
  const CollisionRecord* const record = RecordOf(&object);
  // A compound's ray names the child it met.
  const int32_t child = shape != nullptr && shape->isCompound() && part == -1 ? triangle : 0;
  // A ray that met the third child comes with part -1 and triangle 2 and reads slot 2; a shape
  // that is no compound reads slot 0. An index outside the list falls back to the shape's slot.
  if (record != nullptr && child >= 0 && static_cast<size_t>(child) < record->childMaterialSlots.size()) {
    if (const ContactMaterial* const own = ContactOfSlot(*manager, record->childMaterialSlots[static_cast<size_t>(child)])) {
      return own;
    }
  }
  return shape != nullptr ? ContactOfSlot(*manager, shape->getUserIndex()) : nullptr;
}

// The closest hit and where on the body it lies.
struct ClosestWheelHit final : btCollisionWorld::ClosestRayResultCallback {
  ClosestWheelHit(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  // Bullet calls this for hits nearer than the closest so far, so the fields end up describing the
  // nearest one.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    // The shape info is null for shapes without parts, and Bullet keeps it just for the call, so
    // its numbers are copied out here.
    part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_shapePart : 0;
    triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
    // A nearer hit from Bullet replaces an earlier terrain hit; left set, the flag would pair the
    // new body with the terrain's material.
    resolved = false;
    return fraction;
  }
  int32_t part = 0;
  int32_t triangle = 0;
  // Set when the hit came with its material.
  bool resolved = false;
  const ContactMaterial* material = nullptr;
};

}  // namespace bullet_raycast_vehicle

bool VehicleAabbQueryResultCallback::process(const btBroadphaseProxy* proxy) {
  const auto* const object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  // Both sides must accept each other, as in Bullet's own filter. The chassis is left out because
  // the rays start at its own wheels.
  if ((proxy->m_collisionFilterGroup & mask) != 0 && (group & proxy->m_collisionFilterMask) != 0 &&
      object != skip) {
    candidates.push_back(object);
  }
  return true;
}

// The world goes to the base class and is also kept here for the broadphase query. A null manager
// is allowed: hits on bodies other than terrain then carry no material.
VehicleRaycaster::VehicleRaycaster(btDynamicsWorld& world, const BulletManager* materials)
    : btDefaultVehicleRaycaster(&world), world_(world), materials_(materials) {}

// Zero at each position; the wheel rays take their water level from SetWater instead.
float VehicleRaycaster::GetWaterHeight(float /*x*/, float /*z*/) const { return 0.0f; }

// Fills the list that CastRays walks. One query serves all the wheels, so the box must enclose
// each ray in full.
void VehicleRaycaster::CollectCandidates(const btCollisionObject& chassis, const btVector3& boxMin,
                                         const btVector3& boxMax) {
  const CollisionRecord* const record = RecordOf(&chassis);
  callback_.skip = &chassis;
  callback_.layer = record != nullptr ? record->layerMask : 0xFFFFFFFFu;
  // All bits set, so the group test here lets nearly everything through and the finer choice is
  // left to each ray's filter in CastRays.
  callback_.group = -1;
  callback_.mask = -1;
  // The list holds plain pointers from the last query, whose bodies may have left the world since.
  callback_.candidates.clear();
  world_.getBroadphase()->aabbTest(boxMin, boxMax, callback_);
}

// Tests one given body without the candidate list. On false, hit is left as it was; on true its
// three fields are filled.
bool VehicleRaycaster::CastAgainst(const btCollisionObject& candidate, const btVector3& from, const btVector3& to,
                                   int32_t filterGroup, int32_t filterMask, ObjectHit& hit) const {
  namespace local = bullet_raycast_vehicle;
  local::ClosestWheelHit closest(from, to);
  closest.m_collisionFilterGroup = filterGroup;
  closest.m_collisionFilterMask = filterMask;
  const btBroadphaseProxy* const proxy = candidate.getBroadphaseHandle();
  // A body without a broadphase proxy has no filter bits to compare and is tested anyway.
  if (proxy != nullptr && !closest.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return false;
  btTransform start = btTransform::getIdentity();
  btTransform end = btTransform::getIdentity();
  start.setOrigin(from);
  end.setOrigin(to);
  btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(&candidate),
                                  candidate.getCollisionShape(), candidate.getWorldTransform(), closest);
  if (!closest.hasHit()) return false;
  hit.fraction = closest.m_closestHitFraction;
  hit.point = closest.m_hitPointWorld;
  hit.material = local::MaterialOf(materials_, candidate, closest.part, closest.triangle);
  return true;
}

// Relies on CollectCandidates having run for these rays in this step. One callback is shared by
// all candidates of a ray, so its closest fraction shrinks from body to body and farther hits drop
// out.
void VehicleRaycaster::CastRays(const btCollisionObject& /*chassis*/, int32_t filterGroup,
                                int32_t filterMask, WheelRay* rays, int32_t count) {
  namespace local = bullet_raycast_vehicle;
  for (int32_t r = 0; r < count; ++r) {
    WheelRay& ray = rays[r];
    local::ClosestWheelHit closest(ray.from, ray.to);
    closest.m_collisionFilterGroup = filterGroup;
    closest.m_collisionFilterMask = filterMask;
    btTransform from = btTransform::getIdentity();
    btTransform to = btTransform::getIdentity();
    from.setOrigin(ray.from);
    to.setOrigin(ray.to);
    for (const btCollisionObject* candidate : callback_.candidates) {
      // Nothing can lie nearer than the ray's start, so the rest of the list is skipped.
      if (closest.m_closestHitFraction <= 0.0f) break;
      // The ray's own filter; bodies that take no contacts (triggers,
      // ghosts) carry no wheel.
      const btBroadphaseProxy* const proxy = candidate->getBroadphaseHandle();
      if (!candidate->hasContactResponse() || (proxy != nullptr && !closest.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))) {
        continue;
      }
      // The terrain answers through its own cell walk, with the cell's
      // material.
      if (const auto* const terrain =
              HeightfieldTerrainShapeCommon::Of(candidate->getCollisionShape())) {
        // The terrain works in its own space: the ray's ends go in through the inverse transform
        // and the normal comes back through the basis. The fraction is the same in both spaces.
        const btTransform& place = candidate->getWorldTransform();
        btVector3 normal(0, 1, 0);
        const ContactMaterial* material = nullptr;
        const float fraction = terrain->RayTest(candidate, place.invXform(ray.from), place.invXform(ray.to), normal, material);
        // The marker value means the terrain gave no answer of its own, and Bullet's general ray
        // test below takes over.
        if (fraction != HeightfieldTerrainShapeCommon::kRayNoTerrain) {
          if (fraction >= 0.0f && fraction < closest.m_closestHitFraction) {
            closest.m_closestHitFraction = fraction;
            // Bullet's hasHit looks at this pointer, so setting it is what makes the terrain count
            // as a hit.
            closest.m_collisionObject = candidate;
            closest.m_hitNormalWorld = place.getBasis() * normal;
            closest.m_hitPointWorld = ray.from.lerp(ray.to, fraction);
            closest.material = material;
            // Set even for a null material, so that the terrain's answer stands and no slot is
            // looked up afterwards.
            closest.resolved = true;
          }
          continue;
        }
      }
      btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(candidate),
                                      candidate->getCollisionShape(), candidate->getWorldTransform(),
                                      closest);
    }
    // A negative fraction marks a miss, and CastWheelRays tests for it before reading the hit's
    // point and normal.
    ray.fraction = -1.0f;
    ray.object = nullptr;
    ray.material = nullptr;
    ray.kind = 1;
    if (closest.hasHit()) {
      ray.fraction = closest.m_closestHitFraction;
      ray.hitPoint = closest.m_hitPointWorld;
      ray.hitNormal = closest.m_hitNormalWorld;
      // A zero normal is left alone, since normalizing it would divide by 0.
      if (ray.hitNormal.length2() > 0.0f) ray.hitNormal.normalize();
      ray.object = closest.m_collisionObject;
      ray.material = closest.resolved ? closest.material
                                      : local::MaterialOf(materials_, *closest.m_collisionObject,
                                                          closest.part, closest.triangle);
    }
  }
}

// The same raycaster goes to Bullet's base class and is kept under its own type, because the
// two-stage casting is not part of Bullet's interface.
BulletRaycastVehicle::BulletRaycastVehicle(btRigidBody& chassis, VehicleRaycaster& raycaster)
    : btRaycastVehicle(btVehicleTuning(), &chassis, &raycaster), raycaster_(raycaster) {
  // Right is axis 0, up is axis 1 and forward is axis 2 of the chassis.
  setCoordinateSystem(0, 1, 2);
}

btWheelInfo& BulletRaycastVehicle::AddWheel(const btVector3& connection, const btVector3& direction,
                                            const btVector3& axle, float restLength, float radius,
                                            const btVehicleTuning& tuning, float rollInfluence,
                                            BulletPhysicsMaterial& tyre) {
  // The reference points into Bullet's growing wheel array, so adding another wheel can invalidate
  // it.
  btWheelInfo& wheel = addWheel(connection, direction, axle, restLength, radius, tuning, false);
  // Bullet leaves the ray's record unset until the first step: the wheel
  // hangs at its rest length, touching nothing.
  wheel.m_raycastInfo.m_suspensionLength = restLength;
  wheel.m_raycastInfo.m_isInContact = false;
  wheel.m_raycastInfo.m_groundObject = nullptr;
  // Places the wheel from the suspension length, which therefore has to be set first.
  updateWheelTransform(getNumWheels() - 1, false);
  wheel.m_rollInfluence = rollInfluence;
  // The tyre's own friction serves as the grip wherever the ground has no known material.
  wheel.m_frictionSlip = tyre.Contact().friction;
  WheelState& state = states_.emplace_back();
  state.tyre = &tyre;
  // The wheel keeps the address of its state, so states_ must keep its elements in place as wheels
  // are added.
  wheel.m_clientInfo = &state;
  return wheel;
}

// Takes effect at the next cast. The object and material are kept as plain pointers and must stay
// alive until replaced; a null object acts as fixed ground.
void BulletRaycastVehicle::SetWater(float level, const btCollisionObject* object,
                                    const ContactMaterial* material) {
  waterLevel_ = level;
  waterObject_ = object;
  waterMaterial_ = material;
}

// Absolute values let reverse drive and backward rolling wake the car too.
bool BulletRaycastVehicle::ShouldWake() const {
  for (int i = 0; i < getNumWheels(); ++i) {
    const btWheelInfo& wheel = m_wheelInfo[i];
    if (std::fabs(wheel.m_engineForce) > bullet_raycast_vehicle::kWakeEngineForce ||
        std::fabs(wheel.m_deltaRotation) > bullet_raycast_vehicle::kWakeRotationStep) {
      return true;
    }
  }
  return false;
}

void BulletRaycastVehicle::CastWheelRays() {
  const int count = getNumWheels();
  rays_.resize(static_cast<size_t>(count));
  btVector3 boxMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 boxMax(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    // Brings the wheel's mount point and direction to the chassis' present pose; the ray is built
    // from them.
    updateWheelTransformsWS(wheel, false);
    // The ray reaches the bottom of a wheel hanging at rest length: rest 0.3 and radius 0.4 give
    // 0.7.
    const float length = wheel.getSuspensionRestLength() + wheel.m_wheelsRadius;
    WheelRay& ray = rays_[static_cast<size_t>(i)];
    ray.from = wheel.m_raycastInfo.m_hardPointWS;
    ray.to = ray.from + wheel.m_raycastInfo.m_wheelDirectionWS * length;
    boxMin.setMin(ray.from);
    boxMin.setMin(ray.to);
    boxMax.setMax(ray.from);
    boxMax.setMax(ray.to);
  }
  btRigidBody& chassis = *getRigidBody();
  const btBroadphaseProxy* const proxy = chassis.getBroadphaseHandle();
  raycaster_.CollectCandidates(chassis, boxMin, boxMax);
  // A chassis outside the broadphase casts with group 1 and a mask that accepts all groups.
  raycaster_.CastRays(chassis, proxy != nullptr ? proxy->m_collisionFilterGroup : 1,
                      proxy != nullptr ? proxy->m_collisionFilterMask : -1, rays_.data(), count);

  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    WheelState& state = State(wheel);
    WheelRay& ray = rays_[static_cast<size_t>(i)];
    // A water surface above the ground the ray met (or above its end).
    const float hitY = ray.fraction >= 0.0f ? ray.hitPoint.y() : ray.to.y();
    // The surface counts when it is above the ground hit and below the ray's start, so a wheel
    // whose mount is under water keeps its ground hit. The last test guards the division against a
    // level ray.
    if (waterLevel_ > hitY && ray.from.y() > waterLevel_ && ray.from.y() != ray.to.y()) {
      // From height 1.0 down to 0.3 with water at 0.5, the fraction is 0.5 / 0.7, about 0.71.
      ray.fraction = (ray.from.y() - waterLevel_) / (ray.from.y() - ray.to.y());
      ray.hitPoint = ray.from.lerp(ray.to, ray.fraction);
      ray.hitNormal = btVector3(0, 1, 0);
      ray.object = waterObject_;
      ray.material = waterMaterial_;
      ray.kind = 2;
    }
    btWheelInfo::RaycastInfo& info = wheel.m_raycastInfo;
    const float length = wheel.getSuspensionRestLength() + wheel.m_wheelsRadius;
    info.m_groundObject = nullptr;
    state.ground = nullptr;
    state.hitMaterial = nullptr;
    state.contactKind = 0;
    state.hitFraction = 0.0f;
    // Without a hit the spring hangs at rest length and the normal points back up the ray, so
    // later code reads sound values instead of last step's contact.
    if (ray.fraction < 0.0f) {
      info.m_isInContact = false;
      info.m_suspensionLength = wheel.getSuspensionRestLength();
      info.m_contactNormalWS = -info.m_wheelDirectionWS;
      info.m_contactPointWS = ray.to;
      wheel.m_suspensionRelativeVelocity = 0.0f;
      wheel.m_clippedInvContactDotSuspension = 1.0f;
      continue;
    }
    info.m_isInContact = true;
    state.contactKind = ray.kind;
    state.hitFraction = ray.fraction;
    state.hitMaterial = ray.material;
    state.ground = ray.object;
    info.m_groundObject = const_cast<btCollisionObject*>(ray.object);
    info.m_contactNormalWS = ray.hitNormal;
    info.m_contactPointWS = ray.hitPoint;
    const float travel = wheel.m_maxSuspensionTravelCm * 0.01f;
    // With rest 0.3, radius 0.4 and a hit at 0.8 of the 0.7 ray, the length is 0.56 - 0.4 = 0.16;
    // a travel of 10 cm then holds it at 0.2.
    info.m_suspensionLength =
        std::clamp(ray.fraction * length - wheel.m_wheelsRadius,
                   wheel.getSuspensionRestLength() - travel, wheel.getSuspensionRestLength() + travel);
    // The cosine between normal and suspension direction: -1 on flat ground under an upright car,
    // nearing 0 as the surface turns edge-on.
    const float denominator = info.m_contactNormalWS.dot(info.m_wheelDirectionWS);
    const btVector3 velocity = bullet_raycast_vehicle::VelocityAt(&chassis, info.m_contactPointWS);
    const float projected = info.m_contactNormalWS.dot(velocity);
    // On nearly edge-on surfaces the factor is held at 10, where dividing by the cosine would make
    // the spring force explode.
    if (denominator >= -0.1f) {
      wheel.m_suspensionRelativeVelocity = 0.0f;
      wheel.m_clippedInvContactDotSuspension = 1.0f / 0.1f;
    } else {
      // A cosine of -0.8 gives 1.25, so a tilted contact presses harder for the same compression.
      const float inverse = -1.0f / denominator;
      wheel.m_suspensionRelativeVelocity = projected * inverse;
      wheel.m_clippedInvContactDotSuspension = inverse;
    }
  }
}

// Computes forces, not impulses; updateVehicle multiplies by the step.
void BulletRaycastVehicle::UpdateSuspension(btScalar /*step*/) {
  // Needs a chassis with finite mass, which updateVehicle checks before calling.
  const float mass = 1.0f / getRigidBody()->getInvMass();
  for (int i = 0; i < getNumWheels(); ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    if (!wheel.m_raycastInfo.m_isInContact) {
      wheel.m_wheelsSuspensionForce = 0.0f;
      continue;
    }
    const bool water = State(wheel).contactKind == 2;
    // Stiffness and damping are per unit of mass. Stiffness 20, compressed by 0.1 at factor 1,
    // gives 2; damping 2 at a speed of -0.5 adds 1, and mass 1000 makes it 3000.
    float force = wheel.m_suspensionStiffness *
                  (wheel.getSuspensionRestLength() - wheel.m_raycastInfo.m_suspensionLength) *
                  wheel.m_clippedInvContactDotSuspension;
    const float relative = wheel.m_suspensionRelativeVelocity;
    // A negative speed means the chassis is closing on the ground, so the spring is being
    // compressed.
    float damping = relative < 0.0f ? wheel.m_wheelsDampingCompression : wheel.m_wheelsDampingRelaxation;
    if (water) damping *= bullet_raycast_vehicle::kWaterDamping;
    force -= damping * relative;
    // Held at 0 or above, because a wheel can push off the ground but not pull the car down to it.
    wheel.m_wheelsSuspensionForce = std::max(force * mass, 0.0f);
  }
}

// The steps depend on each other: rays give the contacts, contacts the spring force, and that
// force bounds the friction. The wheel turn comes last, from the speed left after all impulses.
void BulletRaycastVehicle::updateVehicle(btScalar step) {
  btRigidBody& chassis = *getRigidBody();
  if (getNumWheels() == 0 || chassis.getInvMass() == 0.0f) return;
  if (!chassis.isActive()) {
    // A sleeping vehicle stays asleep until a wheel is driven or still turns.
    if (!ShouldWake()) return;
    chassis.activate();
  }
  for (int i = 0; i < getNumWheels(); ++i) updateWheelTransform(i, false);
  const btVector3 forward = chassis.getWorldTransform().getBasis().getColumn(getForwardAxis());

  CastWheelRays();
  UpdateSuspension(step);
  for (int i = 0; i < getNumWheels(); ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    float limit = wheel.m_maxSuspensionForce;
    if (State(wheel).contactKind == 2) limit *= bullet_raycast_vehicle::kWaterForce;
    // The cap applies to the push on the chassis; the stored force stays uncapped and
    // updateFriction reads it so.
    const float force = std::min(wheel.m_wheelsSuspensionForce, limit);
    const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * force * step;
    // Bullet takes the point of an impulse relative to the centre of mass. A wheel in the air has
    // force 0 and adds nothing.
    chassis.applyImpulse(impulse, wheel.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition());
  }
  updateFriction(step);
  for (int i = 0; i < getNumWheels(); ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    const btVector3 velocity =
        bullet_raycast_vehicle::VelocityAt(&chassis, wheel.m_raycastInfo.m_hardPointWS);
    if (wheel.m_raycastInfo.m_isInContact) {
      // Removes the part of forward that points into the ground, leaving the direction of travel
      // along the surface.
      btVector3 along = forward - wheel.m_raycastInfo.m_contactNormalWS *
                                      forward.dot(wheel.m_raycastInfo.m_contactNormalWS);
      // A speed of 10 along the ground, step 0.02 and radius 0.4 turn the wheel by 0.5 radians.
      wheel.m_deltaRotation = along.dot(velocity) * step / wheel.m_wheelsRadius;
    }
    wheel.m_rotation += wheel.m_deltaRotation;
    // A free wheel slows down.
    wheel.m_deltaRotation *= 0.99f;
    State(wheel).stepTime = step;
  }
}

// Works in passes: count the contacts, find the side impulses, add the forward ones and test grip,
// scale the slipping wheels, then apply. No impulse is applied before all are known, so the
// wheels' order does not affect the speeds they read.
void BulletRaycastVehicle::updateFriction(btScalar step) {
  const int count = getNumWheels();
  if (count == 0) return;
  btRigidBody& chassis = *getRigidBody();
  const auto wheels = static_cast<size_t>(count);
  forwardWS_.resize(wheels);
  axle_.resize(wheels);
  forwardImpulse_.resize(wheels);
  sideImpulse_.resize(wheels);
  int onGround = 0;
  for (int i = 0; i < count; ++i) {
    // Wheels in the air keep these zeros and are thereby passed over when the impulses are
    // applied.
    sideImpulse_[static_cast<size_t>(i)] = 0.0f;
    forwardImpulse_[static_cast<size_t>(i)] = 0.0f;
    // The full count is needed before the next loop, where each wheel takes its share of the
    // weight by it.
    if (m_wheelInfo[i].m_raycastInfo.m_isInContact) ++onGround;
  }
  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    if (!wheel.m_raycastInfo.m_isInContact) continue;
    const btMatrix3x3& wheelBasis = getWheelTransformWS(i).getBasis();
    const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
    btVector3 axle = wheelBasis.getColumn(getRightAxis());
    // Flattens the axle into the contact plane, so side friction neither lifts the car nor presses
    // it down.
    axle -= normal * axle.dot(normal);
    if (axle.length2() > 0.0f) axle.normalize();
    axle_[static_cast<size_t>(i)] = axle;
    forwardWS_[static_cast<size_t>(i)] = normal.cross(axle);
    if (forwardWS_[static_cast<size_t>(i)].length2() > 0.0f) forwardWS_[static_cast<size_t>(i)].normalize();
    sideImpulse_[static_cast<size_t>(i)] = bullet_raycast_vehicle::BilateralImpulse(
        chassis, bullet_raycast_vehicle::MovingGround(State(wheel).ground),
        wheel.m_raycastInfo.m_contactPointWS, axle_[static_cast<size_t>(i)],
        bullet_raycast_vehicle::GravityShare(chassis, axle_[static_cast<size_t>(i)], step,
                                             onGround));
  }

  constexpr float kSideFactor = 1.0f;
  // Forward impulse counts half against the grip, so a wheel can drive or brake harder than it can
  // corner.
  constexpr float kForwardFactor = 0.5f;
  bool sliding = false;
  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    wheel.m_skidInfo = 1.0f;
    if (!wheel.m_raycastInfo.m_isInContact) continue;
    const WheelState& state = State(wheel);
    btRigidBody* const ground = bullet_raycast_vehicle::MovingGround(state.ground);
    float rolling = 0.0f;
    // A driven wheel ignores its brake; the brake counts when the engine force is exactly 0.
    if (wheel.m_engineForce != 0.0f) {
      rolling = wheel.m_engineForce * step;
    } else {
      rolling = bullet_raycast_vehicle::RollingFriction(
          chassis, ground, wheel.m_raycastInfo.m_contactPointWS, forwardWS_[static_cast<size_t>(i)],
          wheel.m_brake, onGround, step);
    }
    forwardImpulse_[static_cast<size_t>(i)] = rolling;
    // The tyre's grip on this ground.
    float grip = wheel.m_frictionSlip;
    if (state.tyre.Get() != nullptr && state.hitMaterial != nullptr) {
      grip = CombineContactMaterials(state.tyre->Contact(), *state.hitMaterial).friction;
    }
    // The most the tyre can pass on in this step: load times step times friction.
    const float maximum = wheel.m_wheelsSuspensionForce * step * grip;
    const float x = forwardImpulse_[static_cast<size_t>(i)] * kForwardFactor;
    const float y = sideImpulse_[static_cast<size_t>(i)] * kSideFactor;
    const float squared = x * x + y * y;
    if (squared > maximum * maximum) {
      sliding = true;
      // A forward impulse of 100 and a side impulse of 120 give x 50, y 120 and a length of 130;
      // with a maximum of 65 the factor is 0.5.
      wheel.m_skidInfo *= maximum / std::sqrt(squared);
    }
  }
  if (sliding) {
    for (int i = 0; i < count; ++i) {
      if (sideImpulse_[static_cast<size_t>(i)] != 0.0f && m_wheelInfo[i].m_skidInfo < 1.0f) {
        // Both parts shrink by the same factor, so the slipping tyre keeps the direction of its
        // push.
        forwardImpulse_[static_cast<size_t>(i)] *= m_wheelInfo[i].m_skidInfo;
        sideImpulse_[static_cast<size_t>(i)] *= m_wheelInfo[i].m_skidInfo;
      }
    }
  }
  const btVector3 up = chassis.getWorldTransform().getBasis().getColumn(getUpAxis());
  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    btVector3 arm = wheel.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
    // Applied before the arm is changed below, so drive and braking act at the true contact point
    // and can pitch the chassis.
    if (forwardImpulse_[static_cast<size_t>(i)] != 0.0f) chassis.applyImpulse(forwardWS_[static_cast<size_t>(i)] * forwardImpulse_[static_cast<size_t>(i)], arm);
    if (sideImpulse_[static_cast<size_t>(i)] != 0.0f) {
      const btVector3 side = axle_[static_cast<size_t>(i)] * sideImpulse_[static_cast<size_t>(i)];
      // Roll influence: the side force acts nearer the centre's height.
      arm -= up * (up.dot(arm) * (1.0f - wheel.m_rollInfluence));
      // With a roll influence of 0.1, a contact 0.5 below the centre pushes as if 0.05 below,
      // which cuts the roll in corners to a tenth.
      chassis.applyImpulse(side, arm);
      if (btRigidBody* const ground = bullet_raycast_vehicle::MovingGround(State(wheel).ground)) {
        // The ground takes the opposite push at the real contact point, without the roll
        // adjustment.
        ground->applyImpulse(-side, wheel.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition());
      }
    }
  }
}

}  // namespace zrn
