#pragma once
// The soldier's aim assistance: the weapons layer's AimHelper reading the
// soldier's eye, weapon and optics, the camera's view and the landscape's
// light-AI creatures, driven through the soldier's aim helper steps.

#include "game/characters/soldier/soldier_aim_helper.h"
#include "game/weapons/aim_helper.h"

class SoldierAimAssist final : public SoldierAimHelper, private AimHelperOwner {
 public:
  explicit SoldierAimAssist(Soldier& owner);

  void StopLock() override { helper_.EndAim(); }
  void Arm(const WeaponModePtr& mode) override;
  float AimFactor() const override { return helper_.GetScopeSlowing(); }
  bool WantsUpdate() const override { return helper_.DebugDraw() && helper_.IsActive(); }
  void Update(float deltaT) override;
  // While a snap runs its steps replace the player's own.
  void Correct(float& pitchStep, float& yawStep) override;

  const AimHelper& Helper() const { return helper_; }

 private:
  Vector3 EyePosition() const override;
  Vector3 CameraDirection() const override;
  Vector3 WeaponDirection() const override;
  Vector3 WeaponPosition() const override;
  std::optional<float> OpticsZoomMin() const override;
  std::vector<Object*> ObjectsAlong(const Vector3& from, const Vector3& to, float radius,
                                    AimLineQuery query) const override;
  bool IsCreature(const Object& object) const override;
  bool IsDead(const Object& creature) const override;
  bool IsAnimal(const Object& creature) const override;
  Vector3 PositionOf(const Object& creature) const override;
  std::optional<Vector3> BonePosition(const Object& creature, std::string_view bone) const override;

  Soldier& owner_;
  AimHelper helper_;
};
