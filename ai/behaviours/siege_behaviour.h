#pragma once
// "Siege": a pack animal whose pack besieges a target. Animals of the outer
// circle walk around it at a distance, turning back now and then; those of
// the inner circle hold a place close in front of it, where it sees them;
// one told to attack runs an interception course and, in reach, strikes
// high, medium or low by the target's height.

#include <cstdint>
#include <vector>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_entity_link.h"
#include "ai/agent/ai_movement_params.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourSiegeData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  AIMovementParams movement;
  AIMovementParams innerCircleMovement;
  AIMovementParams attackMovement;
  float innerRadius = 4.0f;
  float outerRadius = 8.0f;
  float directionChangeTimeMin = 8.0f;
  float directionChangeTimeMax = 12.0f;
  float preferPlayerFOVCooldown = 5.0f;
  float attackDistance = 5.0f;
  float innerRadiusMin = 2.0f;
  float innerRadiusMax = 6.0f;
};

// The arc around a centre from an entry point to a destination, in 30°
// steps (at most 12) turning the given way (+1 or -1).
std::vector<Vector3> ArcAround(const Vector3& centre, const Vector3& entry, const Vector3& destination, float radius,
                               float turn);

class AIBehaviourSiege final : public AIBehaviour {
 public:
  static constexpr int32_t kStart = 0;
  static constexpr int32_t kCircling = 1;
  static constexpr int32_t kAttackMade = 2;
  static constexpr int32_t kAttackRun = 3;
  static constexpr int32_t kOuterSteps = 12;
  static constexpr PredatorAttackKinds kAttacks{591791601, 667009486, static_cast<int32_t>(2759105653u)};

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void HandleMessage(const AIMessage& message) override;

  bool Outer() const { return outer_; }
  int32_t SiegeState() const { return siegeState_; }
  float CircleRadius() const { return circleRadius_; }
  float CircleAngle() const { return circleAngle_; }
  float CircleDirection() const { return circleDirection_; }
  const Vector3& MoveTarget() const { return moveTarget_; }
  bool InnerReachable() const { return innerReachable_; }
  const Vector3& ApproachDirection() const { return approachDirection_; }
  ::Entity* Target() const { return target_.Get(); }

 private:
  const AIBehaviourSiegeData& SiegeData() const;
  const AIMovementParams& MovementInUse() const;
  Vector3 TargetPosition() const;
  Vector3 OnCircle(float angle, float radius) const;
  Vector3 InnerPosition() const;
  void NewApproachDirection();
  bool Reachable(const Vector3& point);
  void MoveTo(const Vector3& point);
  void FollowWaypoints(const std::vector<Vector3>& points);
  // The way to a point of a circle, around the target rather than through.
  void PathAround(const Vector3& destination, float radius, bool useCircleDirection);
  void InterceptionCourse();
  void Begin();
  void CircleOuter(float dt);
  void HoldInner(float dt);
  void StrikeWhenInReach();

  AIEntityLink target_;
  bool outer_ = true;
  int32_t siegeState_ = kStart;
  Vector3 moveTarget_;
  Vector3 approachDirection_{0.0f, 0.0f, 1.0f};
  float circleAngle_ = 0.0f;
  float circleDirection_ = 1.0f;
  float circleRadius_ = 8.0f;
  float directionChangeTimeLeft_ = 0.0f;
  float fovCooldownLeft_ = 0.0f;
  float reachCheckTimer_ = 0.0f;
  bool innerReachable_ = false;
  Vector3 blockedPoint_;
};

}  // namespace zrn
