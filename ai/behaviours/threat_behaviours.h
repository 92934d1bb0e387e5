#pragma once
// The uneasy animal's behaviours. "NonSpecificThreat" stands and by turns
// looks around and sniffs. "SpecificThreat" turns towards the nearest
// perceived entity (no more than it must to have it in sight), keeps its
// head on it, and by turns watches it and takes a few steps towards it.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"

namespace zrn {

class AIBehaviourNonSpecificThreatData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;
  int32_t lookWeight = 10;
  int32_t sniffWeight = 10;
  float lookDuration = 10.0f;
  float sniffDuration = 10.0f;
};

class AIBehaviourNonSpecificThreat final : public AIBehaviour {
 public:
  static constexpr int32_t kLookAround = 1;
  static constexpr int32_t kSniff = 2;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;

  int32_t ThreatMode() const { return threatMode_; }
  float ModeTimeLeft() const { return modeTimeLeft_; }

 private:
  const AIBehaviourNonSpecificThreatData& ThreatData() const;
  void ChooseAndEnter();

  const AIBehaviourNonSpecificThreatData* threatData_ = nullptr;
  int32_t threatMode_ = 0;
  float modeTimeLeft_ = 0.0f;
};

class AIBehaviourSpecificThreatData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;
  int32_t lookWeight = 10;
  int32_t walkWeight = 10;
  float walkDuration = 10.0f;
  float lookDuration = 10.0f;
  float maxRotateAngle = 10.0f;
  float rotateAtStartAngleTolerance = 1.6f;
  AIMovementParams walkingMovement;
};

class AIBehaviourSpecificThreat final : public AIBehaviour {
 public:
  static constexpr int32_t kWatch = 1;
  static constexpr int32_t kStepCloser = 2;
  static constexpr int32_t kInitialTurn = 3;
  static constexpr float kStepLength = 5.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;

  int32_t ThreatMode() const { return threatMode_; }
  float ModeTimeLeft() const { return modeTimeLeft_; }

 private:
  const AIBehaviourSpecificThreatData& ThreatData() const;
  ::Entity* NearestThreat() const;
  void ChooseAndEnter();

  const AIBehaviourSpecificThreatData* threatData_ = nullptr;
  int32_t threatMode_ = kInitialTurn;
  float modeTimeLeft_ = 0.0f;
};

}  // namespace zrn
