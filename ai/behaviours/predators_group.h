#pragma once
// The pack ("Predators"): it follows its day's schedule between the zones of
// its territory, is drawn to prey and carcasses, splits into sub-groups
// that hunt or besiege their targets, eats what it killed and flees once it
// has lost too many of its animals. Far from every player it moves as one
// point and a hunt ends by chance. Its states are in predator_group_states.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_spatial.h"
#include "ai/ai_world.h"
#include "ai/behaviours/animal_group_mechanisms.h"
#include "ai/behaviours/animal_life_cycle.h"
#include "ai/behaviours/predator_group_states.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

namespace zrn {

class AIAgent;

class BehaviourGroupPredatorsData final : public AIGroupBehaviourData {
 public:
  // A template without a life-cycle activity is refused with a report line.
  void Load(const ParamEntry& templateClass, AIWorld& world) override;
  bool Usable() const override { return !schedule.empty(); }

  // The keys every animal group reads.
  float alertDistributionSpeed = 20.0f;
  float catchUpTestDelay = 4.0f;
  float catchUpStartRadius = 30.0f;
  float catchUpTargetRadius = 7.0f;
  float groupRadius = 10.0f;
  float spawnMinDistanceBetweenAgents = 3.0f;
  float agentPathLength = 20.0f;
  float atNeedMinDuration = 60.0f;
  float atNeedMaxDuration = 120.0f;
  // The pack's own.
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
  float singleAgentSafeKeeperDelayMin = 5.0f;
  float singleAgentSafeKeeperDelayMax = 10.0f;
  float safeKeeperIntervalMin = 5.0f;
  float safeKeeperIntervalMax = 10.0f;
  float changeTargetCooldown = 5.0f;
  float changeTargetAlertRatio = 1.2f;
  float changeTargetEffectRadius = 5.0f;
  float subgroupSpacingMax = 500.0f;
  std::vector<LifeCycleActivity> schedule;
};

class BehaviourGroupPredators final : public AIGroupBehaviour, public VXSpawner::SpawnableBehaviour {
 public:
  // The siege's inner circle is a 32-bit mask: no pack grows beyond it.
  static constexpr size_t kMaxPackSize = 32;
  static constexpr int32_t kFearToFlee = 100;
  static constexpr float kPlacementPeriod = 5.0f;
  // The id of the animation event that ends an animal's attack.
  static constexpr int32_t kAttackEndedEvent = 1415359173;

  BehaviourGroupPredators();
  ~BehaviourGroupPredators() override;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void SimulateSimple(float dt) override;
  void OnAgentAdded(AIAgent& agent) override;
  void OnSimulationModeChanged() override;
  void SetData(const AIGroupBehaviourData* data) override;
  void OnAgentRemoved(AIAgent& agent) override;
  void OnAnimEvent(AIAgent& agent, int32_t eventId) override;
  void GetDebugText(std::vector<std::string>& lines) override;
  void HandleMessage(const AIMessage& message) override;
  void OnAgentDeleted(AIAgent& agent) override;
  bool IsHerdOrPack() const override { return true; }
  VXSpawner::SpawnableBehaviour* Spawnable() override { return this; }

  std::optional<Vector3> GetSpawnPosition() override;
  void SetTerritory(const Ref<Territory>& territory) override;

  // The packs' path filter for spawning and territories.
  static AINavFilter SpawnFilter();

  // What the states use.
  const BehaviourGroupPredatorsData& PackData() const;
  std::span<AIAgent* const> Agents() const;
  AIAgent* Leader() const { return leader_; }
  AIWorld* World() const;
  Vector3 Position() const;
  void SetGroupTarget(const Vector3& position);
  void UpdateGroupTarget();
  void SendTargetsToAgents();
  // Searches a path from the leader to the group target; false when none.
  bool PathToGroupTarget();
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
  AINavFilter LeaderFilter() const;
  void SendToEveryHL(const AIMessage& message) const;
  float DayTime() const;
  SafeKeeper& Keeper() { return safeKeeper_; }

  int32_t fear = 0;
  Vector3 groupTarget;
  AIPathAnswer groupPath;
  Vector3 pathEnd;
  bool hasGroupTarget = false;

  predator_states::LifeCycle lifeCycle;
  predator_states::Eating eating;
  predator_states::Scared scared;
  predator_states::Alerted alerted;
  predator_states::State* currentState = &lifeCycle;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  void HandOverLeader(const AIAgent& leaving);
  void PlaceAgentsInSimpleLOD(float dt);

  std::string name_;
  AIAgent* leader_ = nullptr;
  float placementTimer_ = 0.0f;
  SafeKeeper safeKeeper_;
  // The full pack's refusal of another animal is reported once.
  bool capReported_ = false;
};

}  // namespace zrn
