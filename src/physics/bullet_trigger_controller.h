#pragma once
// The controller of an object that rests as a cheap static collision object
// until something disturbs it: impulses beyond its strength, a neighbouring
// trigger body waking beside it, or a request. It then turns into a rigid
// body, and back into the static object once it has rested long enough.
// Each switch is requested through the entity's POSTSIMULATE event, where
// the game object calls SwitchToDynamic or SwitchToStatic.

#include <LinearMath/btMotionState.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "src/physics/bullet_controller.h"

class btRigidBody;

namespace zrn {

class BulletTriggerController final : public BulletController, public btMotionState {
 public:
  static constexpr float kRestTime = 15.0f;
  static constexpr float kShortRestTime = 0.5f;
  // Capacity per unit of mass and strength.
  static constexpr float kCapacityFactor = 10.0f;

  // Performance-counter ticks; one capacity unit comes back per tick.
  using TickSource = std::function<int64_t()>;

  BulletTriggerController(BulletWorld& world, Entity* entity, std::unique_ptr<btCollisionObject> object, float mass,
                          float capacity, TickSource ticks);
  ~BulletTriggerController() override;

  void getWorldTransform(btTransform& transform) const override;
  void setWorldTransform(const btTransform& transform) override;

  float ConsumeRestTime(float seconds) override;
  void ResetRestTime() override { restTime_ = kShortRestTime; }
  void ApplyImpulse(const Vector3& impulse, bool wake) override;
  float GetMass() const override { return mass_; }
  bool IsDynamic() const override { return spare_ != nullptr; }
  bool EnableGravity(bool) override { return true; }
  bool EnableContactMotion(bool) override { return true; }
  // Asks for the switch at the next POSTSIMULATE when the state differs;
  // whether the controller was static.
  bool SetDynamic(bool dynamic) override;
  bool IsTrigger() const override { return true; }
  void SetTransform(const Matrix4& transform) override;
  void SetOrientation(const Matrix3& orientation) override;
  void SetTransformDirect(const Matrix4& transform) override;

  // The static object is put aside for a rigid body sharing its shape;
  // static trigger neighbours the body touches are asked to wake too.
  void SwitchToDynamic();
  // Back to the static object, at full capacity and rest time.
  void SwitchToStatic();

  float Capacity() const { return capacity_; }
  float RemainingCapacity() const { return remaining_; }
  float RestTime() const { return restTime_; }

 private:
  btRigidBody& Body();
  void SendPhysicsMove();

  float capacity_;
  float remaining_;
  TickSource ticks_;
  int64_t lastRefill_;
  float mass_;
  float restTime_ = kRestTime;
  // The layers of the static object; the rigid body takes every layer.
  uint32_t staticLayers_ = 0xFFFFFFFFu;
  // Null while static; while dynamic, the static object put aside.
  std::unique_ptr<btCollisionObject> spare_;
};

}  // namespace zrn
