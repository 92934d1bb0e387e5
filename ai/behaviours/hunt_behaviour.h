#pragma once
// "Hunt": a pack animal whose pack hunts a target follows it at a distance,
// each animal at its own offset around it and a little ahead along the
// target's reported way, and on the pack's "Attack" runs an interception
// course and strikes once its meeting point is within reach.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_entity_link.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourHuntData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  AIMovementParams movement;
  AIMovementParams attackMovement;
  float attackRange = 3.0f;
  float followingRadius = 10.0f;
  float predictFollowingMinDistance = 1.0f;
  float regroupCooldownMin = 10.0f;
  float regroupCooldownMax = 15.0f;
  float regroupMinSpeed = 2.0f;
  float minDistanceToTargetRatio = 0.2f;
};

class AIBehaviourHunt final : public AIBehaviour {
 public:
  static constexpr int32_t kStartFollowing = 0;
  static constexpr int32_t kFollowing = 1;
  static constexpr int32_t kAttackMade = 2;
  static constexpr int32_t kAttackRun = 3;
  static constexpr int32_t kInRange = 4;
  static constexpr int32_t kChargingAction = 1506238685;
  static constexpr int32_t kChargingAttack = 828928433;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void SetData(const AIBehaviourData* data) override;
  void HandleMessage(const AIMessage& message) override;

  int32_t HuntState() const { return huntState_; }
  ::Entity* Target() const { return target_.Get(); }
  float TargetSpeed() const { return targetSpeed_; }
  const Vector3& MoveTarget() const { return moveTarget_; }
  float ArrivalDistance() const { return arrivalDistance_; }
  const Vector3& OffsetDirection() const { return offsetDirection_; }
  // Where the animal follows the target from now.
  Vector3 FollowPoint() const;

 private:
  const AIBehaviourHuntData& HuntData() const;
  float ArrivalDistanceOf(const Vector3& point) const;
  void NewOffset();
  void Retarget();
  void FollowPointReached();
  void InterceptionCourse();
  void StartFollowing();
  float RegroupInterval() const;

  AIEntityLink target_;
  float targetSpeed_ = 0.0f;
  Vector3 targetDirection_{0.0f, 0.0f, 0.0f};
  int32_t huntState_ = kFollowing;
  Vector3 offsetDirection_{0.0f, 0.0f, 1.0f};
  Vector3 moveTarget_;
  float arrivalDistance_ = 1.0f;
  bool followPointReached_ = false;
  float regroupTimer_ = 0.0f;
};

}  // namespace zrn
