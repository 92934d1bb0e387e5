#pragma once
// "Idle": stands, and every 5 s (the first time after 2 s) either takes a
// few slow steps, about 4 m ahead at 0.7 m/s, or stands again.

#include "ai/agent/ai_behaviour.h"

namespace zrn {

class AIBehaviourIdleData final : public AIBehaviourData {};

class AIBehaviourIdle final : public AIBehaviour {
 public:
  static constexpr float kFirstDelay = 2.0f;
  static constexpr float kDelay = 5.0f;
  static constexpr float kStrollAhead = 4.0f;
  static constexpr float kStrollSpeed = 0.7f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;

  float IdleTimer() const { return idleTimer_; }

 private:
  float idleTimer_ = kFirstDelay;
};

}  // namespace zrn
