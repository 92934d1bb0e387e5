#pragma once
// "FleeFromTargets": a frightened animal runs to the place its high-level
// behaviour gives, straight when it is within 30 m, else in 30 m legs
// scattered by up to 10 m; while the way there leads towards the nearest
// threat the legs bend aside, more with each such leg.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourFleeFromTargetsData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  // The arrival distance as a share of the leg; 0 or less: half the run
  // speed in metres.
  float minDistanceToTargetRatio = 0.0f;
  AIMovementParams runMovement;
};

class AIBehaviourFleeFromTargets final : public AIBehaviour {
 public:
  static constexpr float kLeg = 30.0f;
  static constexpr float kLegScatter = 10.0f;
  static constexpr int32_t kMostSideLegs = 10;
  // Something seen or heard this recently is the threat.
  static constexpr float kThreatWindow = 10.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void SetData(const AIBehaviourData* data) override;
  void HandleMessage(const AIMessage& message) override;

  // The direction of the next leg; it moves the side-leg count.
  Vector3 RunDirection();

  bool Running() const { return fleeState_ != 0; }
  int32_t SideCounter() const { return sideCounter_; }
  const Vector3& RunTarget() const { return runTarget_; }
  const Vector3& Target() const { return target_; }
  float ArrivalDistance() const { return arrivalDistance_; }

 private:
  const AIBehaviourFleeFromTargetsData& FleeData() const;
  void ChooseRun();

  const AIBehaviourFleeFromTargetsData* fleeData_ = nullptr;
  int32_t fleeState_ = 0;
  int32_t sideCounter_ = 0;
  Vector3 runTarget_;
  Vector3 target_;
  float arrivalDistance_ = 0.0f;
};

}  // namespace zrn
