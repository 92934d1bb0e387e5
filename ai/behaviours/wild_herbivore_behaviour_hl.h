#pragma once
// The high-level behaviour of a herd animal ("Deer"): its alert, fed by
// noises, hits and whatever stands close, is shared with the herd; the
// level picks "NonSpecificThreat", "SpecificThreat" (on a rise) or
// "Alerted", and calm, the herd's calm mode picks "CalmGrazing",
// "CalmResting", "CalmTravelling" or "Drinking". The herd gives the
// targets; the behaviour passes them on and asks for the next on arrival.

#include <cstdint>

#include "ai/agent/ai_alert_system.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_message.h"
#include "core/math/vector3.h"

namespace zrn {

class EntityController;

class AIBehaviourHLWildHerbivoreData final : public AIBehaviourHLData {
 public:
  void Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) override;

  float instantAlertRangeMin = 5.0f;
  float instantAlertRangeMax = 10.0f;
  float instantAlertStrength = 7.0f;
  AIAlertParams alertSystemParams;
};

class AIBehaviourHLWildHerbivore final : public AIBehaviourHL {
 public:
  // An animal's alert, to its herd and from the herd to the others.
  class AIMsgDistributeAlert final : public AIMessage {
   public:
    explicit AIMsgDistributeAlert(float alert) : value(alert) {}
    int32_t GetId() const override;
    float value;
  };

  static constexpr float kArrivalMin = 1.0f;
  static constexpr float kArrivalMax = 10.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void Start() override;
  void SetAgent(AIAgent* agent) override;
  void SetData(const AIBehaviourHLData* data) override;
  void OnNoise(const AINoiseEvent& event, ::Entity* source) override;
  void OnDamage(float amount, ::Entity* source) override;
  void HandleMessage(const AIMessage& message) override;
  void OnBehaviourChanged(AIBehaviour* behaviour) override;
  void CountDebugLines(int& counter) override;

  // The alert a second that what stands within the ranges adds.
  float PresenceAlertSpeed() const;

  int32_t StateIndex() const { return stateIndex_; }
  int32_t CalmMode() const { return calmMode_; }
  bool HasTarget() const { return hasTarget_; }
  bool SafeMode() const { return safeMode_; }
  const Vector3& Target() const { return target_; }
  float ArrivalDistance() const { return arrivalDistance_; }
  const AIAlertSystem& AlertSystem() const { return alertSystem_; }
  AIAlertSystem& AlertSystem() { return alertSystem_; }

 private:
  const AIBehaviourHLWildHerbivoreData* HerbivoreData() const;
  EntityController* Controller() const;
  void BindAlertSystem();
  void SelectSlot();
  void ShareAlert();
  bool Arrived() const;
  void CalmTargetCheck();
  void AlertedTargetCheck();
  void SetTarget(const Vector3& position, bool notify);
  void AskForTarget();
  void PassToBehaviour(const AIMessage& message) const;

  AIAlertSystem alertSystem_;
  int32_t stateIndex_ = 0;
  int32_t calmMode_ = 1;
  bool hasTarget_ = false;
  bool safeMode_ = false;
  float arrivalDistance_ = 0.5f;
  Vector3 target_;
};

}  // namespace zrn
