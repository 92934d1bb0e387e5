#pragma once
// The wheel operations of a ray-cast vehicle, as the car code and the
// vehicle natives use them. A wheel index below GetWheelCount names a wheel
// in the order the wheels were added; any other index gives the failure
// value (0, false, null or nothing).

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

class Entity;
class PhysicsMaterial;

// The suspension of one wheel, as the vehicle natives and the car code
// give it (six floats in this order).
struct VehicleTuning {
  float suspensionStiffness = 20.0f;
  float suspensionCompression = 4.4f;
  float suspensionRelaxation = 2.3f;
  float maxSuspensionTravel = 1.0f;
  float rollInfluence = 0.1f;
  float maxSuspensionForce = 6000.0f;
};

// What a wheel's ray found under it.
struct WheelContact {
  // 0 none, 1 solid ground, 2 a water surface.
  int32_t state = 0;
  float suspensionLength = 0.0f;
  // Where along the wheel's ray the ground was hit (0 at the hard point).
  float rayValue = 0.0f;
  // The ground's surface material.
  const PhysicsMaterial* material = nullptr;
  Entity* groundOwner = nullptr;
  Vector3 point;
  Vector3 normal;
};

class VehicleWheels {
 public:
  virtual ~VehicleWheels() = default;

  // tuning is null for the defaults. Suspension is the vector from the
  // connection point to the wheel at rest; false when nothing was added.
  virtual bool AddWheel(const Vector3& connectionPoint, const Vector3& suspension,
                        const Vector3& axle, float radius, const VehicleTuning* tuning,
                        PhysicsMaterial& material) = 0;
  virtual void ApplyEngineForce(int32_t wheel, float force) = 0;
  virtual void SetBrake(int32_t wheel, float brake) = 0;
  // Radians.
  virtual void SetSteering(int32_t wheel, float angle) = 0;
  virtual float GetSteering(int32_t wheel) const = 0;
  // The accumulated rotation.
  virtual float GetWheelAngle(int32_t wheel) const = 0;
  virtual float GetWheelAngularVelocity(int32_t wheel) const = 0;
  virtual float GetWheelSuspensionLength(int32_t wheel) const = 0;
  // Where the wheel's rim would stand at rest, in world space.
  virtual Vector3 GetWheelEndPosition(int32_t wheel) const = 0;
  // The entity under the wheel; null without contact or without an entity.
  virtual Entity* HasWheelContact(int32_t wheel) const = 0;
  // False without a contact with an entity; the contact point and the
  // suspension length are written either way (for a valid wheel).
  virtual bool GetWheelContact(int32_t wheel, WheelContact& contact) const = 0;
  virtual int32_t GetWheelCount() const = 0;
};

}  // namespace zrn
