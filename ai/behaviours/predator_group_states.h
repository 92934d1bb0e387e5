/*
 * Declares a two-level state machine that moves a whole pack. The group owns one long-lived object
 * of each State and a pointer to the current one, so a state's fields outlast its turn, and the
 * Enter methods begin a new one. Steps, lost animals, animation events and target-point requests
 * go from the group to the current state. Alerted deals them out to its sub-groups, and each
 * sub-group has its own current sub-state for hunting, besieging or waiting by a fire. At that
 * lower level an animal is named by an index instead of a reference.
 */
#pragma once
// The pack's states: its life cycle between the zones of its territory,
// eating a carcass, fleeing, and alerted, when it splits into sub-groups,
// one per target, each hunting, besieging or keeping round a fire near its
// target. Each state gives every animal of the pack the point to go to.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ai/agent/ai_entity_link.h"
#include "ai/territory.h"
#include "core/math/vector3.h"

class Entity;

namespace zrn {

class AIAgent;
class BehaviourGroupPredators;

namespace predator_states {

class State {
 public:
  virtual ~State() = default;
  virtual void Update(float dt, BehaviourGroupPredators& group) = 0;
  // The cheaper step for a pack simulated as one point. A state that doesn't override it runs its
  // full Update there too, as Eating and Scared do.
  virtual void UpdateSimple(float dt, BehaviourGroupPredators& group) { Update(dt, group); }
  virtual float GetGroupSpeed(const BehaviourGroupPredators& group) const = 0;
  // These three notices do nothing by default, and of the states here only Alerted acts on them.
  // The group passes them on after its base class has handled the removal or deletion, so a state
  // must not count on the animal still being listed in the group.
  virtual void OnAgentRemoved(AIAgent&, BehaviourGroupPredators&) {}
  virtual void OnAnimEvent(AIAgent&, BehaviourGroupPredators&) {}
  virtual void OnAgentDeleted(AIAgent&, BehaviourGroupPredators&) {}
  // The point the animal goes to now; none leaves it where it is going.
  virtual std::optional<Vector3> TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) = 0;
};

class LifeCycle final : public State {
 public:
  // The two values of mode. A new pack starts out travelling.
  static constexpr int32_t kAtNeed = 0;
  static constexpr int32_t kTravelling = 1;

  void Update(float dt, BehaviourGroupPredators& group) override;
  void UpdateSimple(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators& group) const override;
  std::optional<Vector3> TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) override;

  // Not virtual, because what a state needs to begin differs: nothing here, a carcass for Eating,
  // a target for Alerted.
  void Enter(BehaviourGroupPredators& group);
  // The group calls this and CalmModeToJoin on its life cycle whichever state is current, so
  // neither may assume that the life cycle is the one running.
  void ChooseNextGroupTarget(BehaviourGroupPredators& group);
  void BroadcastCalmMode(BehaviourGroupPredators& group);
  // The calm mode a joining animal is told; none for a need without one.
  std::optional<int32_t> CalmModeToJoin(const BehaviourGroupPredators& group) const;
  // The point moved off a fire the animal knows of.
  Vector3 AvoidFire(const AIAgent& agent, const Vector3& point, BehaviourGroupPredators& group) const;

  int32_t mode = kTravelling;
  // Starts below zero, so a new pack has no cooldown still to wait out; the same holds for
  // attractionCooldown.
  float huntingCooldown = -1.0f;
  float attractionCooldown = -1.0f;
  AIEntityLink prey;
  float attractionTime = 0.0f;
  float simpleTimer = 0.0f;

 private:
  void UpdateAttraction(float dt, BehaviourGroupPredators& group);
  ::Entity* ChoosePrey(BehaviourGroupPredators& group) const;
  void UpdateSchedule(float dt, BehaviourGroupPredators& group);
  bool ZoneHasFire(const Territory::Zone& zone, const BehaviourGroupPredators& group) const;
};

class Eating final : public State {
 public:
  void Update(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators&) const override { return 0.0f; }
  std::optional<Vector3> TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) override;
  void Enter(::Entity& carcassEntity, BehaviourGroupPredators& group);

  // The entity can vanish while the pack eats, so resolve the link with Get() and test for null at
  // each use. The group also reads it, to answer an animal that asks for the direction of its
  // food.
  AIEntityLink carcass;
  // Stored beside the link, so a place is still known once the link gives no entity.
  Vector3 carcassPosition;
  float checkTimer = 0.0f;
  float eatTime = 0.0f;
};

class Scared final : public State {
 public:
  void Update(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators& group) const override;
  std::optional<Vector3> TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) override;
  void Enter(BehaviourGroupPredators& group);

  Ref<Territory::Zone> escapeZone;
};

// Declared ahead because the types refer to each other: a sub-state holds a reference to its
// sub-group, while the sub-group holds its sub-states by value and so needs their full definitions
// first.
class Alerted;
class AlertedSubGroup;

// A sub-group's three ways of dealing with its target.
class SubState {
 public:
  explicit SubState(AlertedSubGroup& owner) : subGroup(owner) {}
  virtual ~SubState() = default;
  virtual void Update(float dt, BehaviourGroupPredators& group) = 0;
  virtual void UpdateSimple(float dt, BehaviourGroupPredators& group) { Update(dt, group); }
  virtual float GetGroupSpeed(const BehaviourGroupPredators& group) const = 0;
  virtual void OnAgentRemoved(size_t, BehaviourGroupPredators&) {}
  virtual void OnAnimEvent(size_t, BehaviourGroupPredators&) {}
  // A deleted animal is treated as a removed one unless the sub-state says otherwise; Hunting
  // does, and ignores the deletion.
  virtual void OnAgentDeleted(size_t index, BehaviourGroupPredators& group) { OnAgentRemoved(index, group); }

  // Bound once for life, so a sub-state can't be moved to another sub-group.
  AlertedSubGroup& subGroup;
};

class Hunting final : public SubState {
 public:
  using SubState::SubState;
  void Update(float dt, BehaviourGroupPredators& group) override;
  void UpdateSimple(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators& group) const override;
  void OnAgentRemoved(size_t index, BehaviourGroupPredators& group) override;
  void OnAnimEvent(size_t index, BehaviourGroupPredators& group) override;
  void OnAgentDeleted(size_t, BehaviourGroupPredators&) override {}
  void Start(BehaviourGroupPredators& group);
  // Whether the target's velocity changed enough to tell the animals.
  bool RefreshTargetVelocity(const BehaviourGroupPredators& group);

  float targetSpeed = 0.0f;
  Vector3 targetDirection{0.0f, 0.0f, 0.0f};
  bool attackAllowed = true;
  // Index of an animal, with -1, which no animal's index can be, as the starting value.
  int32_t attackerIndex = -1;
  float attackCountdown = 0.0f;
  float velocityTimer = 0.0f;
  float pathTimer = 0.0f;
  float huntTime = 0.0f;

 private:
  void KillFarFromPlayers(::Entity& target, BehaviourGroupPredators& group);
};

class Siege final : public SubState {
 public:
  using SubState::SubState;
  void Update(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators&) const override { return 0.0f; }
  void OnAgentRemoved(size_t index, BehaviourGroupPredators& group) override;
  void OnAnimEvent(size_t index, BehaviourGroupPredators& group) override;
  void Start(BehaviourGroupPredators& group);
  // Bit i of innerMask stands for the animal with index i: a mask of 5 (binary 101) puts animals 0
  // and 2 in the inner circle. The bound comes first because shifting a 32-bit value by 32 or more
  // is undefined; it matches the largest pack the group accepts.
  bool Inner(size_t index) const { return index < 32 && (innerMask & (1u << index)) != 0; }

  uint32_t innerMask = 0;
  float attackCountdown = 0.0f;

 private:
  // The first outer animal joins the inner circle; false when all are in.
  bool FirstOuterJoins();
};

class Fireplace final : public SubState {
 public:
  using SubState::SubState;
  void Update(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators&) const override { return 0.0f; }
  void Start(::Entity& fire, BehaviourGroupPredators& group);

  AIEntityLink fireplace;
  float timer = 0.0f;
};

class AlertedSubGroup {
 public:
  explicit AlertedSubGroup(Alerted& owningState) : owner(owningState) {}
  // A copy's sub-states would still refer to the original and its currentSubState would point into
  // it, so copying is ruled out. Sub-groups are held through unique_ptr, which keeps their address
  // fixed when the list grows or shrinks.
  AlertedSubGroup(const AlertedSubGroup&) = delete;
  AlertedSubGroup& operator=(const AlertedSubGroup&) = delete;

  void Update(float dt, BehaviourGroupPredators& group);
  void UpdateSimple(float dt, BehaviourGroupPredators& group);
  float GetGroupSpeed(const BehaviourGroupPredators& group) const;
  void AddAgents(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group);
  void RemoveAgents(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group);
  void Start(::Entity& targetEntity, BehaviourGroupPredators& group);
  void StartHunting(BehaviourGroupPredators& group) { hunting.Start(group); }
  void StartSiege(BehaviourGroupPredators& group) { siege.Start(group); }
  void StartFireplace(::Entity& fire, BehaviourGroupPredators& group) { fireplaceState.Start(fire, group); }
  // The current sub-state again with the same target.
  void Restart(BehaviourGroupPredators& group);
  // The animal nearest the target, horizontally; null without animals.
  AIAgent* NearestToTarget(const BehaviourGroupPredators& group) const;
  // The sub-group's animal leaves (died or went): its sub-state first.
  void Leave(AIAgent& agent, bool deleted, BehaviourGroupPredators& group);
  void AnimEvent(AIAgent& agent, BehaviourGroupPredators& group);

  AIEntityLink target;
  Alerted& owner;
  // Passing *this before the sub-group is fully built works because the sub-state constructors
  // only store the reference. They must not start to use the sub-group there, since the fields
  // declared below are not yet initialised.
  Hunting hunting{*this};
  Siege siege{*this};
  Fireplace fireplaceState{*this};
  // Not owned, and null until a sub-state has been started, so code that forwards to it has to
  // allow for null.
  SubState* currentSubState = nullptr;
  // Not owned. An animal that leaves the pack has to be taken out here as well, or its pointer
  // would dangle; Leave is the way to do it.
  std::vector<AIAgent*> agents;
  float targetCheckTimer = 0.0f;
  float decisionTimer = 0.0f;
  float age = 0.0f;
  Vector3 lastTargetPosition;
};

class Alerted final : public State {
 public:
  void Update(float dt, BehaviourGroupPredators& group) override;
  void UpdateSimple(float dt, BehaviourGroupPredators& group) override;
  float GetGroupSpeed(const BehaviourGroupPredators& group) const override;
  void OnAgentRemoved(AIAgent& agent, BehaviourGroupPredators& group) override;
  void OnAnimEvent(AIAgent& agent, BehaviourGroupPredators& group) override;
  void OnAgentDeleted(AIAgent& agent, BehaviourGroupPredators& group) override;
  std::optional<Vector3> TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) override;
  void Enter(::Entity& target, BehaviourGroupPredators& group);

  AlertedSubGroup& CreateSubGroup(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group);
  bool MergeIntoNearest(AlertedSubGroup& subGroup, BehaviourGroupPredators& group);
  void CheckSpacing(BehaviourGroupPredators& group);
  void SubGroupFinished(AlertedSubGroup& subGroup, BehaviourGroupPredators& group);
  void ChangeTargets(BehaviourGroupPredators& group);
  // Every sub-group goes; they are freed once no sub-group step runs.
  void DestroyAll();
  // The group calls this after the state's update has returned, in both the full and the simple
  // simulation. Called from inside a sub-group's step, it could free the very object whose method
  // is still running.
  void FreeRetired() { retired_.clear(); }

  std::vector<std::unique_ptr<AlertedSubGroup>> subGroups;
  float checkTimer = 0.0f;
  bool leaving = false;

 private:
  // Sub-groups that are finished but not yet freed. They stay alive here because a sub-group can
  // end during its own update, with its methods still on the call stack.
  std::vector<std::unique_ptr<AlertedSubGroup>> retired_;
};

}  // namespace predator_states
}  // namespace zrn
