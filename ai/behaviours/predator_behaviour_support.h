#pragma once
// What the pack animals' low-level behaviours share: the predator's own
// high-level behaviour (whose attack cooldown they read and set), the
// navigation agent behind the path activity, and the interception course
// towards a moving target.

#include <optional>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_spatial.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "navmesh/agents/path_graph_agent.h"

namespace zrn {

// Null under any other high-level behaviour.
inline AIBehaviourHLPredator* PredatorHLOf(const AIAgent& agent) {
  AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLPredator::FactoryEntry()
             ? static_cast<AIBehaviourHLPredator*>(hl)
             : nullptr;
}

inline PathGraphAgent* NavAgentOf(const AIAgent& agent) {
  const AIPathAgent* const path = agent.PathAgent();
  return path != nullptr ? path->NavAgent() : nullptr;
}

inline bool PathSearchPending(const AIAgent& agent) {
  const PathGraphAgent* const nav = NavAgentOf(agent);
  return nav != nullptr && nav->PathRequestState() == PathGraphAgent::kRequestPending;
}

// The length left of the path and waypoints being walked, at most the cap;
// the cap without a path agent or a path.
inline float RemainingPathLength(const AIAgent& agent, float cap) {
  const PathGraphAgent* const nav = NavAgentOf(agent);
  return nav != nullptr ? nav->GetRemainingDistance(cap) : cap;
}

// Where the agent meets the target at its path agent's present speed, or
// the target's place when it cannot.
inline Vector3 InterceptionPoint(const AIAgent& agent, const ::Entity& target) {
  const AIPerception& perception = agent.World().Perception();
  const Vector3 at = perception.Position(target);
  const PathGraphAgent* const nav = NavAgentOf(agent);
  const Vector3 velocity = nav != nullptr ? nav->Velocity() : Vector3();
  const float speedSquared = velocity.x * velocity.x + velocity.z * velocity.z;
  return InterceptPoint(at, perception.Velocity(target), agent.GetPosition(), speedSquared).value_or(at);
}

}  // namespace zrn
