/*
 * Alternates between standing and a short stroll by looking at which activity the agent runs once
 * the timer has dropped below zero, then requesting the other. The timer restarts after a request;
 * Start sets the shorter first delay.
 */
#include "ai/behaviours/idle_behaviour.h"

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/zombie_behaviour_support.h"

namespace zrn {

const AIBehaviour::Entry& AIBehaviourIdle::FactoryEntry() {
  static const Entry entry = Entry::Init("Idle", MakeAIClass<AIBehaviourData, AIBehaviourIdleData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourIdle>);
  return entry;
}

void AIBehaviourIdle::Start(AIAgent& agent) {
  RequestIdleStand(agent);
  idleTimer_ = kFirstDelay;
}

void AIBehaviourIdle::Simulate(float dt) {
  if (agent_ == nullptr) return;
  idleTimer_ -= dt;
  if (!(idleTimer_ < 0.0f)) return;
  const AIActivity* const current = agent_->CurrentActivity();
  if (current == nullptr) return;
  if (current->GetFactoryEntry() == &AIActivityIdleStand::FactoryEntry()) {
    Vector3 target = agent_->GetPosition() + agent_->GetDirection() * kStrollAhead;
    target.z += 2.0f * RandomFloat() - 1.0f;
    target.x += 2.0f * RandomFloat() - 1.0f;
    // The height is looked up last because it has to match the shifted x and z.
    target.y = agent_->World().Perception().TerrainHeight(target.x, target.z);
    AIActivity* const made = agent_->RequestActivity(AIActivityPath::FactoryEntry().id);
    // static_cast checks nothing itself, so the result is tested for null and for its type first.
    if (made != nullptr && made->GetFactoryEntry() == &AIActivityPath::FactoryEntry()) {
      auto* const path = static_cast<AIActivityPath*>(made);
      path->SetTargetPosition(target);
      path->SetSpeeds(kStrollSpeed, path->OptimalSpeed());
    }
  } else if (current->GetFactoryEntry() == &AIActivityPath::FactoryEntry()) {
    RequestIdleStand(*agent_);
  } else {
    // Leaves the timer below zero, so the check repeats each call until a stand or path is
    // current.
    return;
  }
  idleTimer_ = kDelay;
}

}  // namespace zrn
