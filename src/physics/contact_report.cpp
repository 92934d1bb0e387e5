/*
 * Chooses the manifold points worth reporting and turns a point into the script contact record.
 * PointVelocity supplies the velocities from which a caller forms the relative velocities before
 * and after the step, and FillContact writes them with the impulse, normal and materials.
 * TurnContact then flips that same record for the other side, so it has to run after the first
 * side has been served.
 */
#include "src/physics/contact_report.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <utility>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/collision_record.h"
#include "src/physics/contact_materials.h"
#include "src/physics/physics_material.h"
#include "src/script/classes/contact.h"

namespace zrn {

namespace {

// Cosine of about 10 degrees, compared with the dot product of two unit normals.
constexpr float kSameNormal = 0.985f;

// Takes the bits from 24 up, so a type of 0x05000001 gives 5. No material gives 0, the same as a
// type whose upper bits are clear.
int32_t MaterialIndex(const PhysicsMaterial* material) {
  return material != nullptr ? static_cast<int32_t>(material->type >> 24) : 0;
}

void Store(float (&into)[3], const btVector3& v) {
  into[0] = v.x();
  into[1] = v.y();
  into[2] = v.z();
}

}  // namespace

bool ListensToContact(const Entity* entity) {
  return entity != nullptr && (entity->EffectiveEventMask() & EntityEvents::kContact) != 0;
}

bool IsResting(const btCollisionObject& object) {
  // A body that merely wants deactivation still counts as awake.
  const int state = object.getActivationState();
  return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

void SelectContactPoints(const btPersistentManifold& manifold, std::vector<const btManifoldPoint*>& selected) {
  // The selected pointers refer into the manifold, so they must be used before its points change.
  selected.clear();
  const float threshold = manifold.getContactProcessingThreshold();
  for (int p = 0; p < manifold.getNumContacts(); ++p) {
    const btManifoldPoint& candidate = manifold.getContactPoint(p);
    if (candidate.getDistance() > threshold) continue;
    bool replaced = false;
    for (const btManifoldPoint*& kept : selected) {
      if (kept->m_normalWorldOnB.dot(candidate.m_normalWorldOnB) > kSameNormal &&
          kept->m_appliedImpulse < candidate.m_appliedImpulse) {
        kept = &candidate;
        replaced = true;
        break;
      }
    }
    if (!replaced) selected.push_back(&candidate);
  }
}

btVector3 PointVelocity(const btCollisionObject* object, const btVector3& localPoint, bool before) {
  const btRigidBody* const body = btRigidBody::upcast(object);
  const CollisionRecord* const record = RecordOf(object);
  if (body == nullptr || record == nullptr) return btVector3(0, 0, 0);
  // Only the rotation is applied, which leaves an offset from the origin. With a spin of 2 about y
  // and an arm of (1, 0, 0), the spin adds (0, 0, -2).
  const btVector3 arm = object->getWorldTransform().getBasis() * localPoint;
  const btVector3& linear = before ? record->linearVelocityBefore : body->getLinearVelocity();
  const btVector3& angular = before ? record->angularVelocityBefore : body->getAngularVelocity();
  return linear + angular.cross(arm);
}

void FillContact(Contact& record, const btManifoldPoint& point, const btVector3& before, const btVector3& after) {
  const btVector3& normal = point.m_normalWorldOnB;
  PhysicsMaterial* materialA = nullptr;
  PhysicsMaterial* materialB = nullptr;
  PointMaterials(point, materialA, materialB);
  record.body1 = materialA;
  record.body2 = materialB;
  // When the record does not take indices, both fields keep their earlier values.
  if (ContactRecordTakesMaterialIndices()) {
    record.material1Index = MaterialIndex(materialA);
    record.material2Index = MaterialIndex(materialB);
  }
  record.normalImpulse = point.m_appliedImpulse;
  Store(record.relativeVelocityBefore, before);
  // The normal points from the second side to the first, so approach is positive: a first body
  // falling at 3 onto a resting one gives +3.
  record.normalVelocityBefore = before.dot(normal);
  Store(record.position, point.getPositionWorldOnA());
  Store(record.normal, normal);
  Store(record.relativeVelocityAfter, after);
  record.normalVelocityAfter = after.dot(normal);
}

// Works in place, and a second call restores the record.
void TurnContact(Contact& record) {
  std::swap(record.body1, record.body2);
  std::swap(record.material1Index, record.material2Index);
  for (float& component : record.normal) component = -component;
}

// The argument is the record's address, so the record must outlive the event call.
int64_t ContactArgument(Contact* record) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(record)); }

}  // namespace zrn
