#pragma once
// The pack ("Predators"): it follows its day's schedule between the zones of
// its territory, is drawn to prey and carcasses, splits into sub-groups
// that hunt or besiege their targets, eats what it killed and flees once it
// has lost too many of its animals. Far from every player it moves as one
// point and a hunt ends by chance. Its states are in predator_group_states.h.

#include <cstdint>
#include <optional>

#include "ai/agent/ai_spatial.h"
#include "ai/behaviours/animal_group_behaviour.h"
#include "ai/behaviours/predator_group_states.h"
#include "core/math/vector3.h"

namespace zrn {

class AIAgent;

class BehaviourGroupPredatorsData final : public BehaviourGroupAnimalsData {
 public:
  // A template without a life-cycle activity is refused with a report line.
  void Load(const ParamEntry& templateClass, AIWorld& world) override;

  float preyAttractionRange = 500.0f;
  float maxHuntingTime = 60.0f;
  float huntingCooldown = 120.0f;
  float eatingTime = 120.0f;
  float innerOuterCircleRatio = 0.5f;
  float siegeAttackCountdownMin = 7.0f;
  float siegeAttackCountdownMax = 15.0f;
  float nearSiegeRadius = 50.0f;
  float huntAttackCountdownMin = 7.0f;
  float huntAttackCountdownMax = 15.0f;
  float lifeCycleGroupSpeed = 1.0f;
  float huntingGroupSpeed = 10.0f;
  float escapingGroupSpeed = 10.0f;
  float killLODRatio = 1.0f;
  int32_t killAddFear = 50;
  float endAttractionRange = 30.0f;
  float endAttractionTime = 300.0f;
  float attractionCooldown = 500.0f;
  float targetEscapingSpeed = 1.0f;
  float nearFireplaceRadius = 20.0f;
  float fireplaceSiegeDuration = 30.0f;
  float changeTargetCooldown = 5.0f;
  float changeTargetAlertRatio = 1.2f;
  float changeTargetEffectRadius = 5.0f;
  float subgroupSpacingMax = 500.0f;
};

class BehaviourGroupPredators final : public BehaviourGroupAnimals {
 public:
  // The siege's inner circle is a 32-bit mask: no pack grows beyond it.
  static constexpr size_t kMaxPackSize = 32;
  static constexpr int32_t kFearToFlee = 100;
  // The id of the animation event that ends an animal's attack.
  static constexpr int32_t kAttackEndedEvent = 1415359173;

  BehaviourGroupPredators();
  ~BehaviourGroupPredators() override;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void SimulateSimple(float dt) override;
  void OnSimulationModeChanged() override;
  // A lost animal raises the pack's fear.
  void OnAgentRemoved(AIAgent& agent) override;
  void OnAnimEvent(AIAgent& agent, int32_t eventId) override;
  // Besides the shared messages: the direction to the carcass being eaten.
  void HandleMessage(const AIMessage& message) override;
  void OnAgentDeleted(AIAgent& agent) override;

  // What the states use.
  const BehaviourGroupPredatorsData& PackData() const;
  ::Entity* FindCarcass(const Vector3& centre, float radius) const;
  ::Entity* FindCarcassNearLeader() const;
  bool IsEdibleCarcass(const ::Entity* entity) const;
  bool IsSoldier(const ::Entity* entity) const;
  bool IsGroupMember(const ::Entity* entity) const;
  bool IsAnyAgentAlerted() const;
  ::Entity* FirstAgentTargetMan() const;
  ::Entity* FirstAgentTargetSoldier() const;
  bool IsTargetEscaping(const ::Entity& target, Vector3& remembered, float elapsed) const;
  // The nearest fire among the entities the agent knows, within the range
  // of the point (any distance without one).
  ::Entity* NearestKnownFireplace(const AIAgent& agent, const Vector3& point, std::optional<float> range) const;

  int32_t fear = 0;

  predator_states::LifeCycle lifeCycle;
  predator_states::Eating eating;
  predator_states::Scared scared;
  predator_states::Alerted alerted;
  predator_states::State* currentState = &lifeCycle;

 private:
  const BehaviourGroupAnimalsData& SharedData() const override { return PackData(); }
  std::optional<Vector3> TargetPointFor(AIAgent& agent) override;
  void ChooseNextGroupTarget() override;
  float GroupSpeed() const override;
  void TellCalmModeTo(AIAgent& agent) override;
  bool TakesAnotherAnimal() override;

  // The full pack's refusal of another animal is reported once.
  bool capReported_ = false;
};

}  // namespace zrn
