#pragma once
// A ray-cast vehicle's chassis controller: the chassis rigid body (its
// centre of mass off the entity's origin), the raycast vehicle that holds
// its wheels and the wheel ray caster, both owned. The physics world makes
// it with CreateVehiclePhysics; the car code and the vehicle natives drive
// it through the wheel operations.

#include <memory>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_raycast_vehicle.h"
#include "src/physics/vehicle_wheels.h"

namespace zrn {

class BulletVehicleController final : public BulletDynamicControllerNC, public VehicleWheels {
 public:
  static const TypeInfo kTypeInfo;

  BulletVehicleController(BulletWorld& world, Entity* entity, std::unique_ptr<btRigidBody> body,
                          const Vector3& offset);
  ~BulletVehicleController() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletDynamicControllerNC::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletVehicleController"; }
  bool IsOfType(PhysicsControllerType type) const override {
    return type == PhysicsControllerType::kBullet || type == PhysicsControllerType::kBulletVehicle;
  }

  // The vehicle comes after the chassis, on it.
  void Attach(std::unique_ptr<VehicleRaycaster> raycaster, std::unique_ptr<BulletRaycastVehicle> vehicle);

  bool AddWheel(const Vector3& connectionPoint, const Vector3& suspension, const Vector3& axle,
                float radius, const VehicleTuning* tuning, PhysicsMaterial& material) override;
  void ApplyEngineForce(int32_t wheel, float force) override;
  void SetBrake(int32_t wheel, float brake) override;
  void SetSteering(int32_t wheel, float angle) override;
  float GetSteering(int32_t wheel) const override;
  float GetWheelAngle(int32_t wheel) const override;
  // The last rotation step over its step time; 0 before the first update.
  float GetWheelAngularVelocity(int32_t wheel) const override;
  float GetWheelSuspensionLength(int32_t wheel) const override;
  Vector3 GetWheelEndPosition(int32_t wheel) const override;
  Entity* HasWheelContact(int32_t wheel) const override;
  bool GetWheelContact(int32_t wheel, WheelContact& contact) const override;
  int32_t GetWheelCount() const override;

  // The rest length less the current suspension length.
  float GetWheelCompression(int32_t wheel) const;
  // How much faster the rim turns than the ground passes under it (rim
  // speed over ground speed less 1); 0 below half a km/h, the rim speed
  // itself for a wheel in the air.
  float GetWheelSpin(int32_t wheel) const;
  // False for a material that is no physics material of this world's kind
  // or a wheel index out of range.
  bool SetWheelMaterial(int32_t wheel, PhysicsMaterial* material);
  // The radius as given (no tyre offset added).
  void SetWheelRadius(int32_t wheel, float radius);
  void SetWheelWakeDisabled(bool disabled);

  BulletRaycastVehicle& Vehicle() { return *vehicle_; }
  VehicleRaycaster& Raycaster() { return *raycaster_; }

 private:
  const btWheelInfo* Wheel(int32_t wheel) const;
  btWheelInfo* Wheel(int32_t wheel);
  // Wheel input wakes a sleeping chassis unless that is switched off.
  void WakeForInput();

  // Destroyed before the chassis, the vehicle before its ray caster.
  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<BulletRaycastVehicle> vehicle_;
};

}  // namespace zrn
