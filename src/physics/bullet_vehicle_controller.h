#pragma once
// A ray-cast vehicle's chassis controller: an entity's physics controller
// of type kBulletVehicle, with the wheel operations the car code and the
// vehicle natives use.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/base_world/physics_controller.h"

namespace zrn {

class PhysicsMaterial;

// The suspension and friction values of one wheel.
struct WheelTuning {
  float suspensionStiffness = 0.0f;
  float suspensionCompression = 0.0f;
  float suspensionDamping = 0.0f;
  float maxSuspensionTravelCm = 0.0f;
  float frictionSlip = 0.0f;
  float maxSuspensionForce = 0.0f;
};

// What a wheel's ray cast found under it.
struct WheelContact {
  int32_t state = 0;  // 1 or 2 as the ray cast reports it, 0 otherwise
  float suspensionLength = 0.0f;
  float rayValue = 0.0f;  // the ray-cast record's value after the length
  const PhysicsMaterial* material = nullptr;
  Entity* groundOwner = nullptr;
  Vector3 point;
  Vector3 normal;
};

class BulletVehicleController : public PhysicsController {
 public:
  // tuning is null for the vehicle's defaults.
  virtual void AddWheel(const Vector3& connectionPoint, const Vector3& direction,
                        const Vector3& axle, float radius, const WheelTuning* tuning,
                        PhysicsMaterial& material) = 0;
  virtual void ApplyEngineForce(int32_t wheel, float force) = 0;
  virtual void SetBrake(int32_t wheel, float brake) = 0;
  virtual void SetSteering(int32_t wheel, float angle) = 0;
  virtual float GetSteering(int32_t wheel) const = 0;
  virtual float GetWheelAngle(int32_t wheel) const = 0;
  virtual float GetWheelAngularVelocity(int32_t wheel) const = 0;
  virtual float GetWheelSuspensionLength(int32_t wheel) const = 0;
  virtual Vector3 GetWheelEndPosition(int32_t wheel) const = 0;
  virtual bool HasWheelContact(int32_t wheel) const = 0;
  // False when the wheel has no ground contact.
  virtual bool GetWheelContact(int32_t wheel, WheelContact& contact) const = 0;
};

}  // namespace zrn
