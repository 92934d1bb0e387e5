/*
 * Keeps the list of active agents and the list of removed ones, and passes their events on to the
 * group behaviour, if there is one. Each step runs the behaviour in its current mode and then
 * advances the timer that may change the mode, so a change takes effect from the next step. An
 * agent moves from the active list to the removed one, and leaves both when the world destroys it.
 */
#include "ai/agent/ai_group.h"

#include <algorithm>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_world.h"
#include "core/profiler/profiler.h"

namespace zrn {
namespace ai_group {

// The mode is decided every 5 s of steps; one long step counts as at most 6.
constexpr float kLodPeriod = 5.0f;
constexpr float kLodTimerCap = 6.0f;

void Erase(std::vector<AIAgent*>& list, AIAgent& agent) {
  list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
}

}  // namespace ai_group

// Both loops end only because destroying an agent takes it out of its list through DeleteAgent.
// That call also notifies the behaviour, which therefore has to outlive the agents.
AIGroup::~AIGroup() {
  while (!agents_.empty()) world_.DestroyAgentOfGroup(*agents_.back());
  while (!removedAgents_.empty()) world_.DestroyAgentOfGroup(*removedAgents_.back());
  behaviour_.reset();
}

void AIGroup::SetBehaviour(std::unique_ptr<AIGroupBehaviour> behaviour) {
  behaviour_ = std::move(behaviour);
  if (behaviour_ != nullptr) behaviour_->SetGroup(this);
}

void AIGroup::AddAgent(AIAgent& agent) {
  agent.SetGroup(this);
  agents_.push_back(&agent);
  // One agent with an invalid template stops the whole group: Simulate then returns at once, and
  // nothing here sets the flag back.
  if (!agent.Template().valid) active_ = false;
  if (behaviour_ != nullptr && agent.IsActive()) behaviour_->OnAgentAdded(agent);
}

// The behaviour is told first, while the agent is still in the active list; AddAgent likewise
// notifies it with the agent already listed.
void AIGroup::RemoveAgent(AIAgent& agent) {
  if (behaviour_ != nullptr) behaviour_->OnAgentRemoved(agent);
  ai_group::Erase(agents_, agent);
  removedAgents_.push_back(&agent);
}

void AIGroup::DeleteAgent(AIAgent& agent) {
  if (behaviour_ != nullptr) behaviour_->OnAgentDeleted(agent);
  ai_group::Erase(agents_, agent);
  ai_group::Erase(removedAgents_, agent);
}

void AIGroup::OnAnimEvent(AIAgent& agent, int32_t eventId) {
  if (behaviour_ != nullptr) behaviour_->OnAnimEvent(agent, eventId);
}

void AIGroup::OnAgentDamaged(AIAgent& agent, float amount, ::Entity* source) {
  if (behaviour_ != nullptr) behaviour_->OnAgentDamaged(agent, amount, source);
}

void AIGroup::OnAgentAttackHit() {
  if (behaviour_ != nullptr) behaviour_->OnAgentAttackHit();
}

void AIGroup::OnNoise(AIAgent& agent, const AINoiseEvent& event) {
  if (behaviour_ != nullptr) behaviour_->OnNoise(agent, event);
}

bool AIGroup::IsFriendOf(const AIGroup& other) const {
  if (agents_.empty() || other.agents_.empty()) return true;
  return agents_.front()->IsFriendOf(*other.agents_.front());
}

void AIGroup::Simulate(float dt) {
  if (!active_) return;
  const ProfilerScope scope("Group_sim", "zrn::AIGroup::Simulate");
  if (behaviour_ == nullptr) return;
  if (behaviour_->SimpleMode()) {
    behaviour_->SimulateSimple(dt);
  } else {
    behaviour_->Simulate(dt);
  }
  UpdateLOD(dt);
}

void AIGroup::UpdateLOD(float dt) {
  lodTimer_ = std::min(lodTimer_ + dt, ai_group::kLodTimerCap);
  if (lodTimer_ < ai_group::kLodPeriod) return;
  // Restarts from zero without carrying the excess: 4.9 s plus a step of 0.3 s decides now, and
  // the next decision is a full 5 s away.
  lodTimer_ = 0.0f;
  const ProfilerScope scope("GroupUpdateLOD", "zrn::AIGroup::UpdateLOD");
  if (behaviour_ == nullptr) return;
  const float distance = world_.GroupLODDistance();
  // One active agent near a player is enough for full mode. Removed agents do not count, and a
  // group without active agents falls through to simple mode.
  for (AIAgent* const agent : agents_) {
    if (!world_.IsPlayerNear(agent->GetPosition(), distance)) continue;
    if (behaviour_->SimpleMode()) {
      behaviour_->SetSimpleMode(false);
      behaviour_->OnSimulationModeChanged();
      SetCharactersSimplified(false);
    }
    return;
  }
  if (!behaviour_->SimpleMode()) {
    behaviour_->SetSimpleMode(true);
    behaviour_->OnSimulationModeChanged();
    SetCharactersSimplified(true);
  }
}

void AIGroup::SetCharactersSimplified(bool simplified) {
  for (AIAgent* const agent : agents_) agent->Character().SetSimplifiedSimulation(simplified);
}

}  // namespace zrn
