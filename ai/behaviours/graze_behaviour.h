#pragma once
// "Graze": an animal grazes, looks around or takes a short walk, by
// weights and nominal durations; the higher its alert within the level,
// the more it looks around, and a sharp rise may make it look at once.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"

namespace zrn {

class AIBehaviourGrazeData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  int32_t minLookWeight = 10;
  int32_t maxLookWeight = 10;
  int32_t grazeWeight = 10;
  int32_t walkWeight = 10;
  AIMovementParams walkingMovement;
  float grazeDuration = 10.0f;
  float walkDuration = 10.0f;
  float lookDuration = 10.0f;
};

class AIBehaviourGraze final : public AIBehaviour {
 public:
  static constexpr int32_t kGraze = 1;
  static constexpr int32_t kLookAround = 2;
  static constexpr int32_t kWalk = 3;
  static constexpr float kWalkAhead = 10.0f;
  static constexpr float kWalkScatter = 5.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;
  // The alert's place within its level, 0 to 1, each calm step.
  void OnAlertFraction(float fraction);

  int32_t DrawMode() const;

  int32_t GrazeMode() const { return grazeMode_; }
  float ModeTimeLeft() const { return modeTimeLeft_; }
  float AlertFraction() const { return alertFraction_; }

 private:
  const AIBehaviourGrazeData& GrazeData() const;
  void Enter(int32_t mode);

  const AIBehaviourGrazeData* grazeData_ = nullptr;
  int32_t grazeMode_ = 0;
  float modeTimeLeft_ = 0.0f;
  float alertFraction_ = 0.0f;
};

}  // namespace zrn
