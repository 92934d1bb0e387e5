#pragma once
// What the herd and the pack do alike: the keys every animal group template
// reads, and the group behaviour both are made of.
//
// The group is led by an animal whose template loaded (never by one whose
// template failed), follows its day's schedule between the zones of its
// territory and walks a path to its group target, judged reached when the
// leader is at the path's end. Far from every player the animals keep their
// places around the leader while the group moves as one point, no further
// than its target. Where each animal goes, the calm modes and the speed of
// the group are the derived group's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

class BehaviourGroupAnimalsData : public AIGroupBehaviourData {
 public:
  // A group without a life-cycle activity would have no need to follow.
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
  std::vector<LifeCycleActivity> schedule;

 protected:
  // Reads the keys above; a template without a life-cycle activity gets a
  // report line saying that the group's ("pack", "herd") template is not used.
  void LoadShared(const ParamEntry& templateClass, const char* groupWord);
};

// What tells one kind of animal group from another in the shared steps.
struct AnimalGroupKind {
  // The debug text's title ("Predators").
  const char* title = "";
  // A hunting group has a zone for its food need ("HuntingGround").
  bool hunts = false;
  // The filter of the group's own paths and of a territory made for it.
  AINavFilter pathFilter;
};

class BehaviourGroupAnimals : public AIGroupBehaviour, public VXSpawner::SpawnableBehaviour {
 public:
  static constexpr float kPlacementPeriod = 5.0f;

  // The filter new animals are placed with.
  static AINavFilter SpawnFilter();

  void SetData(const AIGroupBehaviourData* data) override;
  void OnAgentAdded(AIAgent& agent) override;
  void OnAgentRemoved(AIAgent& agent) override { HandOverLeader(agent); }
  void OnAgentDeleted(AIAgent& agent) override { HandOverLeader(agent); }
  // An animal asking for a target and the end of a watch.
  void HandleMessage(const AIMessage& message) override;
  // The animals are placed around the group again.
  void OnSimulationModeChanged() override;
  void GetDebugText(std::vector<std::string>& lines) override;
  bool IsHerdOrPack() const override { return true; }
  VXSpawner::SpawnableBehaviour* Spawnable() override { return this; }

  // A walkable point near the leader (in the current zone without one),
  // apart from every animal and an easy walk to each; none before the group
  // has a zone.
  std::optional<Vector3> GetSpawnPosition() override;
  void SetTerritory(const Ref<Territory>& territory) override;

  std::span<AIAgent* const> Agents() const;
  AIAgent* Leader() const { return leader_; }
  AIWorld* World() const;
  Vector3 Position() const;
  // The world's time of day the schedule follows.
  float DayTime() const;
  // The leader's path filter; the group's own without a leader.
  AINavFilter LeaderFilter() const;
  void SendToEveryHL(const AIMessage& message) const;
  SafeKeeper& Keeper() { return safeKeeper_; }
  CatchUpChecker& CatchUp() { return catchUp_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const Ref<Territory>& TerritoryHeld() const { return territory_; }
  const Ref<Territory::Zone>& CurrentZone() const { return currentZone_; }
  AnimalNeed Need() const { return need_; }
  // Whether the schedule went on to its next activity; the zone of its need
  // is then the current one.
  bool AdvanceSchedule();
  // The zone for the current need becomes the current one, another than the
  // one to avoid when there is one; without a territory the zone stays.
  void PickZoneForNeed(const Ref<Territory::Zone>& avoid);
  // Whether the leader has reached the current zone and the activity keeps
  // the group there. Reaching a zone the activity does not stay in sends the
  // group on to another zone of the need.
  bool ArrivedToStay();

  // The walkable point nearest the position becomes the target, with the
  // path from the leader; nothing changes without such a point.
  void SetGroupTarget(const Vector3& position);
  // The path from the leader to the group target; false, keeping the last
  // path, when there is none.
  bool PathToGroupTarget();
  // Once the leader is at the end of the path: the rest of the way when the
  // path stopped short of the target, else the next target.
  void UpdateGroupTarget();
  // A random walkable point of the current zone becomes the target; false
  // without one.
  bool AimAtCurrentZone();
  void SendTargetsToAgents();
  bool HasGroupTarget() const { return hasGroupTarget; }
  const Vector3& GroupTarget() const { return groupTarget; }

  Vector3 groupTarget;
  AIPathAnswer groupPath;
  Vector3 pathEnd;
  bool hasGroupTarget = false;

 protected:
  explicit BehaviourGroupAnimals(const AnimalGroupKind& kind) : kind_(kind) {}

  virtual const BehaviourGroupAnimalsData& SharedData() const = 0;
  // The point the animal goes to now; none leaves it where it is going.
  virtual std::optional<Vector3> TargetPointFor(AIAgent& agent) = 0;
  // The target after the last one was reached or given up.
  virtual void ChooseNextGroupTarget() = 0;
  // The speed of the group while it moves as one point.
  virtual float GroupSpeed() const = 0;
  // Tells an animal joining the group the calm mode it is to take.
  virtual void TellCalmModeTo(AIAgent& agent) = 0;
  // Whether one more animal may join; true unless the group is full.
  virtual bool TakesAnotherAnimal() { return true; }

  void SetCurrentZone(Ref<Territory::Zone> zone) { currentZone_ = std::move(zone); }
  // The group stands where its leader stands.
  void FollowLeader();
  // Every placement period each living animal is put at the group's
  // position with its offset from the leader.
  void PlaceAgentsInSimpleLOD(float dt);
  // The group's position goes toward the target at the group's speed.
  void MoveGroupInSimpleLOD(float dt);

 private:
  void HandOverLeader(const AIAgent& leaving);
  Vector3 LeaderAt() const;
  void ReportNoPath(const char* step) const;

  AnimalGroupKind kind_;
  std::string name_;
  AIAgent* leader_ = nullptr;
  Ref<Territory> territory_;
  Ref<Territory::Zone> currentZone_;
  AnimalNeed need_ = kNeedRest;
  LifeCycleSchedule schedule_;
  float placementTimer_ = 0.0f;
  SafeKeeper safeKeeper_;
  CatchUpChecker catchUp_;
};

}  // namespace zrn
