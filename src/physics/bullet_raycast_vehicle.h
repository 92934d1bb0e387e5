#pragma once
// The ray-cast vehicle the program drives: Bullet's raycast vehicle with
// every wheel ray cast in one batch against the bodies near the chassis
// (found with one box query), ground of any collision object (one that is
// no rigid body counts as fixed), contacts with solid ground or a water
// surface, a tyre material per wheel in place of Bullet's friction value,
// and the wake rule of a sleeping chassis.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cfloat>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/ref_count.h"
#include "src/physics/physics_material.h"

class btCollisionObject;
class btDynamicsWorld;

namespace zrn {

class BulletManager;

// One wheel ray and what it met.
struct WheelRay {
  btVector3 from{0, 0, 0};
  btVector3 to{0, 0, 0};
  // Filled by the cast: the fraction along the ray, -1 for no hit.
  float fraction = -1.0f;
  btVector3 hitNormal{0, 1, 0};
  btVector3 hitPoint{0, 0, 0};
  const btCollisionObject* object = nullptr;
  const ContactMaterial* material = nullptr;
  // 1 solid ground, 2 a water surface.
  int32_t kind = 1;
};

// Collects the broadphase entries that a box query meets and that pass
// the chassis's filter, never the chassis itself.
class VehicleAabbQueryResultCallback final : public btBroadphaseAabbCallback {
 public:
  bool process(const btBroadphaseProxy* proxy) override;

  std::vector<const btCollisionObject*> candidates;
  int32_t group = 1;
  int32_t mask = -1;
  uint32_t layer = 0xFFFFFFFFu;
  const btCollisionObject* skip = nullptr;
};

// The wheel ray caster a vehicle owns. The car code derives its own, with
// its terrain and water handling.
class VehicleRaycaster : public btDefaultVehicleRaycaster {
 public:
  // materials resolves the material slots shapes carry; null for none.
  VehicleRaycaster(btDynamicsWorld& world, const BulletManager* materials);

  // The water height at a horizontal position.
  virtual float GetWaterHeight(float x, float z) const;
  // The bodies near the chassis, within the box that holds every wheel ray.
  virtual void CollectCandidates(const btCollisionObject& chassis, const btVector3& boxMin,
                                 const btVector3& boxMax);
  // Each ray against the candidates, the closest hit kept.
  virtual void CastRays(const btCollisionObject& chassis, int32_t filterGroup, int32_t filterMask,
                        WheelRay* rays, int32_t count);

  const std::vector<const btCollisionObject*>& Candidates() const { return callback_.candidates; }

 protected:
  // One candidate's closest hit along the ray by Bullet's ray test, with
  // the material of the part met; false when the ray misses it or the
  // filter refuses it.
  struct ObjectHit {
    float fraction = 1.0f;
    btVector3 point{0, 0, 0};
    const ContactMaterial* material = nullptr;
  };
  bool CastAgainst(const btCollisionObject& candidate, const btVector3& from, const btVector3& to,
                   int32_t filterGroup, int32_t filterMask, ObjectHit& hit) const;

  btDynamicsWorld& world_;
  const BulletManager* materials_;
  VehicleAabbQueryResultCallback callback_;
};

class BulletRaycastVehicle final : public btRaycastVehicle {
 public:
  // What Bullet's wheel record lacks, reached through its client pointer.
  struct WheelState {
    // 0 none, 1 solid ground, 2 water.
    int32_t contactKind = 0;
    float hitFraction = 0.0f;
    const ContactMaterial* hitMaterial = nullptr;
    const btCollisionObject* ground = nullptr;
    Ref<BulletPhysicsMaterial> tyre;
    // The time step of the last update; 0 before the first.
    float stepTime = 0.0f;
  };

  BulletRaycastVehicle(btRigidBody& chassis, VehicleRaycaster& raycaster);

  btWheelInfo& AddWheel(const btVector3& connection, const btVector3& direction,
                        const btVector3& axle, float restLength, float radius,
                        const btVehicleTuning& tuning, float rollInfluence,
                        BulletPhysicsMaterial& tyre);
  static WheelState& State(const btWheelInfo& wheel) {
    return *static_cast<WheelState*>(wheel.m_clientInfo);
  }

  void updateVehicle(btScalar step) override;
  void updateFriction(btScalar step) override;

  // Keeps wheel input alone from waking a sleeping chassis.
  void SetWheelWakeDisabled(bool disabled) { wakeDisabled_ = disabled; }
  bool WheelWakeDisabled() const { return wakeDisabled_; }
  // The water surface wheels may rest on; none until set.
  void SetWater(float level, const btCollisionObject* object, const ContactMaterial* material);

 private:
  void CastWheelRays();
  void UpdateSuspension(btScalar step);
  bool ShouldWake() const;

  VehicleRaycaster& raycaster_;
  // Stable addresses: the wheel records point at them.
  std::deque<WheelState> states_;
  std::vector<WheelRay> rays_;
  // The friction pass's per-wheel directions and impulses.
  std::vector<btVector3> forwardWS_;
  std::vector<btVector3> axle_;
  std::vector<float> forwardImpulse_;
  std::vector<float> sideImpulse_;
  bool wakeDisabled_ = false;
  float waterLevel_ = -FLT_MAX;
  const btCollisionObject* waterObject_ = nullptr;
  const ContactMaterial* waterMaterial_ = nullptr;
};

}  // namespace zrn
