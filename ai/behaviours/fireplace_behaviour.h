#pragma once
// "Fireplace": a pack animal whose pack besieges a target that keeps near a
// burning fire keeps its distance from the fire and walks around it on a
// circle, turning back now and then. It holds the fire by a link: once the
// fire is gone it stands where it is until its pack chooses otherwise.

#include <cstdint>
#include <vector>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_entity_link.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourFireplaceData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  AIMovementParams movement;
  float radius = 20.0f;
  float directionChangeTimeMin = 8.0f;
  float directionChangeTimeMax = 12.0f;
};

class AIBehaviourFireplace final : public AIBehaviour {
 public:
  static constexpr int32_t kCircleSteps = 10;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void HandleMessage(const AIMessage& message) override;

  // The way onto the circle towards its point at the current angle: the
  // entry point, the circle's points after it, then that point.
  std::vector<Vector3> ApproachPath() const;

  ::Entity* Fireplace() const { return fireplace_.Get(); }
  float CircleRadius() const { return circleRadius_; }
  float CircleAngle() const { return circleAngle_; }
  void SetCircleAngle(float angle) { circleAngle_ = angle; }
  float CircleDirection() const { return circleDirection_; }
  int32_t CirclingState() const { return circlingState_; }

 private:
  const AIBehaviourFireplaceData& FireplaceData() const;
  Vector3 FirePosition() const;
  Vector3 OnCircle(float angle) const;

  AIEntityLink fireplace_;
  float circleRadius_ = 20.0f;
  float circleAngle_ = 0.0f;
  float circleDirection_ = 1.0f;
  float directionChangeTimeLeft_ = 0.0f;
  int32_t circlingState_ = 0;
};

}  // namespace zrn
