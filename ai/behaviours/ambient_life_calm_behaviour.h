#pragma once
// A calm small animal ("AmbientLifeCalm"): it walks to the target its
// high-level behaviour gives, or plays one of three idle actions, each for
// a time drawn from its range; the next state is drawn by the states'
// weights when the time runs out.

#include <array>
#include <cstdint>

#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_movement_params.h"
#include "ai/agent/ai_step_layout.h"
#include "core/math/vector3.h"

namespace zrn {

class AIActivityPath;

class AIBehaviourAmbientLifeCalmData final : public AIBehaviourData {
 public:
  void Load(const ParamEntry& behaviourClass) override;

  struct StateRange {
    float min = 5.0f;
    float max = 10.0f;
  };
  // Walking, then the three idle states; weights below 0 read as 0.
  std::array<int32_t, 4> weights{25, 25, 25, 25};
  std::array<StateRange, 4> durations{};
  AIMovementParams walkingMovement;
};

class alignas(kAIStepLine) AIBehaviourAmbientLifeCalm final : public AIBehaviour {
 public:
  static constexpr int32_t kWalking = 0;
  // The behaviour actions of walking and the three idles, and of none.
  static constexpr int32_t kWalkAction = 1366110398;
  static constexpr std::array<int32_t, 3> kIdleActions{static_cast<int32_t>(3402408234u),
                                                       static_cast<int32_t>(3402408233u),
                                                       static_cast<int32_t>(3402408232u)};

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start(AIAgent& agent) override;
  void End() override;
  void SetData(const AIBehaviourData* data) override;
  void HandleMessage(const AIMessage& message) override;

  // A state drawn by the weights; walking when no weight is positive.
  int32_t DrawState() const;

  int32_t CalmState() const { return calmState_; }
  float StateTimeLeft() const { return stateTimeLeft_; }
  const Vector3& Target() const { return target_; }

 private:
  const AIBehaviourAmbientLifeCalmData& CalmData() const;
  void Enter(int32_t state);
  void SetAction(int32_t action) const;
  // The path the agent runs, else the one it is about to run; null.
  AIActivityPath* RunningPath() const;

  const AIBehaviourAmbientLifeCalmData* calmData_ = nullptr;
  int32_t calmState_ = kWalking;
  float stateTimeLeft_ = 0.0f;
  Vector3 target_;
};

}  // namespace zrn
