#pragma once
// Agents that act together (a herd, a pack, the ambient life of one zone,
// or a single infected) under one group behaviour. The group relays its
// agents' events to its behaviour, keeps the agents that left it (dead
// ones), and every 5 s decides whether its behaviour runs in full or in
// simplified mode, by whether any of its agents is near a player.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/agent/ai_group_behaviour.h"
#include "core/math/vector3.h"

class Entity;

namespace zrn {

class AIAgent;
class AIWorld;
struct AINoiseEvent;

class AIGroup {
 public:
  explicit AIGroup(AIWorld& world) : world_(world) {}
  // Destroys its agents through the world (which takes each out of this
  // group), then its behaviour.
  ~AIGroup();
  AIGroup(const AIGroup&) = delete;
  AIGroup& operator=(const AIGroup&) = delete;

  void SetBehaviour(std::unique_ptr<AIGroupBehaviour> behaviour);
  void AddAgent(AIAgent& agent);
  // On the agent's death: from the active list to the removed one.
  void RemoveAgent(AIAgent& agent);
  // When the world destroys the agent: out of both lists.
  void DeleteAgent(AIAgent& agent);

  void OnAnimEvent(AIAgent& agent, int32_t eventId);
  void OnAgentDamaged(AIAgent& agent, float amount, ::Entity* source);
  void OnAgentAttackHit();
  void OnNoise(AIAgent& agent, const AINoiseEvent& event);
  // True when either group has no active agents; else whether the first
  // active agents are friends.
  bool IsFriendOf(const AIGroup& other) const;

  void Simulate(float dt);
  void UpdateLOD(float dt);

  bool IsActive() const { return active_; }
  AIGroupBehaviour* Behaviour() const { return behaviour_.get(); }
  const std::vector<AIAgent*>& Agents() const { return agents_; }
  const std::vector<AIAgent*>& RemovedAgents() const { return removedAgents_; }
  const Vector3& Position() const { return position_; }
  void SetPosition(const Vector3& position) { position_ = position; }
  uint32_t EventMark() const { return eventMark_; }
  void SetEventMark(uint32_t mark) { eventMark_ = mark; }
  float LodTimer() const { return lodTimer_; }
  AIWorld& World() const { return world_; }

 private:
  void SetCharactersSimplified(bool simplified);

  AIWorld& world_;
  Vector3 position_;
  std::unique_ptr<AIGroupBehaviour> behaviour_;
  std::vector<AIAgent*> agents_;
  std::vector<AIAgent*> removedAgents_;
  float lodTimer_ = 0.0f;
  uint32_t eventMark_ = 0;
  bool active_ = true;
};

}  // namespace zrn
