/*
 * Passes the character's notifications and path steps to its agent, and answers the character's
 * questions from the agent's state. Calls look the agent up through Agent(), and path calls go on
 * through NavAgent(), so a missing link in that chain turns a notification into nothing and a
 * question into a neutral value. Headings are radians, and the change between angle and direction
 * vector is made here in both directions.
 */
#include "ai/agent/light_ai_agent_link.h"

#include <cmath>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "game/characters/light_ai/light_ai.h"
#include "navmesh/agents/path_graph_agent.h"

namespace zrn {
namespace light_ai_agent_link {

// The heading of a horizontal direction, from +z towards +x, as the
// character turns.
float HeadingOf(const Vector3& direction) {
  if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
  // With x as the first argument, +z is heading 0: (1, 0, 0) gives pi/2 and (0, 0, -1) gives pi.
  return std::atan2(direction.x, direction.z);
}

}  // namespace light_ai_agent_link

LightAIAgentLink::LightAIAgentLink(LightAI& character, EntityController* controller)
    : character_(character, controller) {}

// The stored pointer is not cleared when the agent goes; the character's forgotten flag hides it.
// Code here must therefore ask Agent() and not read agent_ itself. Nothing in this class resets
// the flag, so a later Bind would not bring an agent back into view.
AIAgent* LightAIAgentLink::Agent() const { return character_.AgentForgotten() ? nullptr : agent_; }

// Null when there is no agent, when the agent has no path agent, or when that has no navigation
// agent yet.
PathGraphAgent* LightAIAgentLink::NavAgent() const {
  const AIAgent* const agent = Agent();
  const AIPathAgent* const path = agent != nullptr ? agent->PathAgent() : nullptr;
  return path != nullptr ? path->NavAgent() : nullptr;
}

void LightAIAgentLink::Simulate(float dt) {
  // Far from every player the group leaves its characters' minds alone.
  if (AIAgent* const agent = Agent(); agent != nullptr && !character_.SimplifiedSimulation()) agent->Simulate(dt);
}

void LightAIAgentLink::OnAnimEvent(uint32_t eventNameHash) {
  if (AIAgent* const agent = Agent()) agent->OnAnimEvent(static_cast<int32_t>(eventNameHash));
}

void LightAIAgentLink::OnHit(float amount, ::Entity* hitter) {
  if (AIAgent* const agent = Agent()) agent->OnDamage(amount, hitter);
}

void LightAIAgentLink::OnAttackSucceeded() {
  if (AIAgent* const agent = Agent()) agent->OnAttackHit();
}

void LightAIAgentLink::OnDeath() {
  if (AIAgent* const agent = Agent()) agent->OnDeath();
}

void LightAIAgentLink::OnTransformChanged(const Matrix4& transform) {
  if (AIAgent* const agent = Agent()) agent->OnPlaced(transform);
}

bool LightAIAgentLink::IsRelated(const ILightAIAgent& other) const {
  const AIAgent* const mine = Agent();
  // The cast relies on LightAIAgentLink being the one implementation of ILightAIAgent that reaches
  // this call.
  const AIAgent* const theirs = static_cast<const LightAIAgentLink&>(other).Agent();
  if (mine == nullptr || theirs == nullptr) return false;
  // The null test keeps two agents without a group from counting as members of the same one.
  if (mine->Group() != nullptr && mine->Group() == theirs->Group()) return true;
  return theirs->IsFriendOfTeam(mine->GetTeam());
}

int32_t LightAIAgentLink::Faction() const {
  const AIAgent* const agent = Agent();
  return agent != nullptr ? agent->GetTeam() : -1;
}

int32_t LightAIAgentLink::AttackOriginBone() const {
  const AIAgent* const agent = Agent();
  return agent != nullptr ? agent->HeadLookBone() : -1;
}

bool LightAIAgentLink::LeavesCharacterAlone() const {
  const AIAgent* const agent = Agent();
  return agent != nullptr && agent->KeepInIdle();
}

std::optional<Vector3> LightAIAgentLink::PathAgentPosition() const {
  const PathGraphAgent* const nav = NavAgent();
  // An empty optional, not a zero vector, marks the missing path agent, since the origin is a
  // valid position.
  if (nav == nullptr) return std::nullopt;
  return nav->Position();
}

float LightAIAgentLink::PathAgentHeading() const {
  const PathGraphAgent* const nav = NavAgent();
  return nav != nullptr ? light_ai_agent_link::HeadingOf(nav->Heading()) : 0.0f;
}

float LightAIAgentLink::PathAgentTurnRate() const {
  const PathGraphAgent* const nav = NavAgent();
  return nav != nullptr ? nav->Motion().maxTurnRate : 0.0f;
}

void LightAIAgentLink::UpdatePathAgent(float dt) {
  if (PathGraphAgent* const nav = NavAgent()) nav->Update(dt);
}

Vector3 LightAIAgentLink::PathAgentVelocity() const {
  const PathGraphAgent* const nav = NavAgent();
  return nav != nullptr ? nav->Velocity() : Vector3();
}

float LightAIAgentLink::PathAgentDesiredHeading() const {
  const PathGraphAgent* const nav = NavAgent();
  if (nav == nullptr) return 0.0f;
  const Vector3& desired = nav->DesiredVelocity();
  // Standing still the character keeps its heading.
  if (desired.x == 0.0f && desired.z == 0.0f) return light_ai_agent_link::HeadingOf(nav->Heading());
  // Only x and z count: a desired velocity of (-2, 0, 0) gives -pi/2, while a purely vertical one
  // such as (0, 2, 0) has already been treated as standing still.
  return light_ai_agent_link::HeadingOf(desired);
}

void LightAIAgentLink::TurnPathAgent(float heading) {
  // The sine and cosine of an infinite or NaN heading are NaN, which would otherwise become the
  // path agent's heading. A finite one is turned back into a unit vector, the inverse of
  // HeadingOf: pi/2 gives about (1, 0, 0).
  if (!std::isfinite(heading)) return;
  if (PathGraphAgent* const nav = NavAgent()) nav->SetHeading(Vector3(std::sin(heading), 0.0f, std::cos(heading)));
}

void LightAIAgentLink::MovePathAgent(const Vector3& position) {
  if (PathGraphAgent* const nav = NavAgent()) nav->SetPosition(position);
}

void LightAIAgentLink::SetHomeZone(const Vector3& centre, float radius) {
  AIAgent* const agent = Agent();
  AIBehaviourHL* const hl = agent != nullptr ? agent->HighLevelBehaviour() : nullptr;
  // Comparing factory entries by address is the type check that makes the cast below valid. An
  // agent with another high-level behaviour, or none, ignores the home zone.
  if (hl == nullptr || hl->GetFactoryEntry() != &AIBehaviourHLZombie::FactoryEntry()) return;
  static_cast<AIBehaviourHLZombie*>(hl)->SetSpawnZone(centre, radius);
}

void LightAIAgentLink::SetDoNotAlert(bool doNotAlert) {
  if (AIAgent* const agent = Agent()) agent->SetDoNotAlert(doNotAlert);
}

void LightAIAgentLink::SetKeepInIdle(bool keep) {
  if (AIAgent* const agent = Agent()) agent->SetKeepInIdle(keep);
}

}  // namespace zrn
