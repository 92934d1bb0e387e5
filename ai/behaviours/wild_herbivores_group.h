#pragma once
// The herd ("WildHerbivores"): it follows its day's schedule between the
// zones of its territory, evens out its animals' alert, escapes together to
// the zone farthest from the strongest threat when one of them is alerted
// (or, far from every player, when an enemy group comes near), and, far
// from every player, moves as one point.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/ai_group_behaviour.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_spatial.h"
#include "ai/ai_world.h"
#include "ai/behaviours/animal_group_mechanisms.h"
#include "ai/behaviours/animal_life_cycle.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

namespace zrn {

class AIAgent;

class BehaviourGroupWildHerbivoresData final : public AIGroupBehaviourData {
 public:
  // A template without a life-cycle activity is refused with a report line:
  // the herd would have no need to follow.
  void Load(const ParamEntry& templateClass, AIWorld& world) override;
  bool Usable() const override { return !schedule.empty(); }

  float alertDistributionSpeed = 20.0f;
  float catchUpTestDelay = 4.0f;
  float catchUpStartRadius = 30.0f;
  float catchUpTargetRadius = 7.0f;
  float groupRadius = 10.0f;
  float spawnMinDistanceBetweenAgents = 3.0f;
  float agentPathLength = 20.0f;
  float atNeedMinDuration = 60.0f;
  float atNeedMaxDuration = 120.0f;
  float singleAgentSafeKeeperDelayMin = 5.0f;
  float singleAgentSafeKeeperDelayMax = 10.0f;
  float safeKeeperIntervalMin = 5.0f;
  float safeKeeperIntervalMax = 10.0f;
  float grazingGroupSpeed = 1.0f;
  float runningGroupSpeed = 10.0f;
  float runAwayGroupDistance = 30.0f;
  std::vector<LifeCycleActivity> schedule;
};

class BehaviourGroupWildHerbivores final : public AIGroupBehaviour, public VXSpawner::SpawnableBehaviour {
 public:
  static constexpr int32_t kAtZone = 0;
  static constexpr int32_t kTravelling = 1;
  static constexpr int32_t kEscaping = 2;
  // The level the alert is held at while escaping.
  static constexpr int32_t kEscapeAlertLevel = 3;
  static constexpr float kPlacementPeriod = 5.0f;

  static const Entry& FactoryEntry();
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }

  void Simulate(float dt) override;
  void SimulateSimple(float dt) override;
  void OnAgentAdded(AIAgent& agent) override;
  void OnSimulationModeChanged() override;
  void SetData(const AIGroupBehaviourData* data) override;
  void OnAgentRemoved(AIAgent& agent) override { HandOverLeader(agent); }
  void OnAgentDeleted(AIAgent& agent) override { HandOverLeader(agent); }
  void HandleMessage(const AIMessage& message) override;
  void GetDebugText(std::vector<std::string>& lines) override;
  bool IsHerdOrPack() const override { return true; }
  VXSpawner::SpawnableBehaviour* Spawnable() override { return this; }

  std::optional<Vector3> GetSpawnPosition() override;
  void SetTerritory(const Ref<Territory>& territory) override;

  // The herd's path filters: the spawn filter, and the territory filter
  // with "door" excluded too.
  static AINavFilter SpawnFilter();
  static AINavFilter TerritoryFilter();

  int32_t HerdState() const { return herdState_; }
  AnimalNeed Need() const { return need_; }
  const AIAgent* Leader() const { return leader_; }
  const Ref<Territory>& TerritoryHeld() const { return territory_; }
  const Ref<Territory::Zone>& CurrentZone() const { return currentZone_; }
  bool HasGroupTarget() const { return hasGroupTarget_; }
  const Vector3& GroupTarget() const { return groupTarget_; }
  bool AlertLocked() const { return alertLocked_; }

 private:
  const BehaviourGroupWildHerbivoresData& HerdData() const;
  std::span<AIAgent* const> Agents() const;
  bool IsAnyAgentAlerted() const;
  void StartEscape();
  // Aims the herd at its zone farthest from the strongest threat; answers
  // where that threat stands (the herd's own place without one).
  Vector3 UpdateEscapePlan();
  void UpdateEscaping();
  void EndEscape();
  void LockAlertSystem();
  void UnlockAlertSystem();
  bool UpdateSchedule();
  void SetGroupTarget(const Vector3& position);
  void UpdateGroupTarget();
  void ChooseNextGroupTarget();
  void BroadcastCalmMode();
  std::optional<int32_t> CalmModeToJoin() const;
  void SendTargetsToAgents();
  std::optional<Vector3> TargetPointFor(AIAgent& agent) const;
  struct DrinkingSpot {
    Vector3 point;
    Vector3 direction;
  };
  std::optional<DrinkingSpot> FindDrinkingSpot() const;
  void DistributeAlertIncrease(float dt);
  bool InZone(const Vector3& point, const Territory::Zone& zone) const;
  bool EscapeZoneSafe() const;
  void DetectAlertedStateSimple();
  const AIGroup* ClosestEnemyGroup(float radius) const;
  void MoveAgentsInSimpleLOD(float dt);
  void MoveGroupInSimpleLOD(float dt);
  void HandOverLeader(const AIAgent& leaving);
  AINavFilter LeaderFilter() const;
  void SendToEveryHL(const AIMessage& message) const;
  // The world's time of day the schedule follows.
  float DayTime() const;

  Ref<Territory> territory_;
  int32_t herdState_ = kTravelling;
  AnimalNeed need_ = kNeedRest;
  Ref<Territory::Zone> currentZone_;
  std::string name_;
  AIAgent* leader_ = nullptr;
  Vector3 groupTarget_;
  AIPathAnswer groupPath_;
  Vector3 pathEnd_;
  bool hasGroupTarget_ = false;
  float placementTimer_ = 0.0f;
  bool alertLocked_ = false;
  LifeCycleSchedule schedule_;
  SafeKeeper safeKeeper_;
  CatchUpChecker catchUp_;
  // Each agent's offset from the leader, kept while the herd moves as one.
  std::vector<std::pair<AIAgent*, Vector3>> offsets_;
};

}  // namespace zrn
