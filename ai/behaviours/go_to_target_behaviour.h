#pragma once
// "GoToTarget": walks to each target it is sent and, on arrival (within a
// tenth of the way, 10 to 20 m, or the path's end), asks its high-level
// behaviour for the next; without a target it asks every step.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourGoToTargetData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;
  AIMovementParams movement;
};

class AIBehaviourGoToTarget final : public AIBehaviour {
 public:
  static constexpr float kArrivalShare = 0.1f;
  static constexpr float kArrivalMin = 10.0f;
  static constexpr float kArrivalMax = 20.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void SetData(const AIBehaviourData* data) override;
  void HandleMessage(const AIMessage& message) override;

  bool Going() const { return going_ != 0; }
  const Vector3& Target() const { return target_; }
  float ArrivalDistance() const { return arrivalDistance_; }

 private:
  const AIBehaviourGoToTargetData* goData_ = nullptr;
  int32_t going_ = 0;
  Vector3 target_;
  float arrivalDistance_ = kArrivalMin;
};

}  // namespace zrn
