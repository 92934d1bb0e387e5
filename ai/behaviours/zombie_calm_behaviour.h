#pragma once
// A calm infected ("ZombieCalm") wanders: it stands, then walks a few
// metres ahead, by timers drawn from its bounds, and heads back when it
// strayed out of its spawn zone. In attract mode it walks towards what it
// last perceived and, standing, looks around.

#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"
#include "core/math/vector3.h"

namespace zrn {

class AIBehaviourZombieCalmData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  int32_t standingDurationMin = 3;
  int32_t standingDurationMax = 5;
  int32_t walkingDurationMin = 2;
  int32_t walkingDurationMax = 7;
  float minLookTime = 1.0f;
  float maxLookTime = 2.0f;
  bool isAttractMode = false;
  AIMovementParams walkingMovement;
  AIMovementParams crawlingMovement;
};

class AIBehaviourZombieCalm final : public AIBehaviour {
 public:
  AIBehaviourZombieCalm();
  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void HandleMessage(const AIMessage& message) override;
  void SetData(const AIBehaviourData* data) override;

  bool Walking() const { return walking_ != 0; }
  float StateTimer() const { return stateTimer_; }
  bool HasZone() const { return hasZone_; }

 private:
  const AIBehaviourZombieCalmData& CalmData() const;
  const AIMovementParams& StanceMovement() const;
  void ChooseWalkTarget();
  void LookAround();

  const AIBehaviourZombieCalmData* calmData_ = nullptr;
  int32_t stance_ = 0;
  int32_t walking_ = 0;
  float stateTimer_ = 0.0f;
  float lookTimer_ = 0.0f;
  Vector3 zoneCentre_;
  float zoneRadius_ = 10.0f;
  bool hasZone_ = false;
};

}  // namespace zrn
