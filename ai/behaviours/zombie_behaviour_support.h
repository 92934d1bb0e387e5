#pragma once
// What the infected's low-level behaviours share: the agent's path
// activity (current or about to start), uniform draws, horizontal
// distances and the ground height of a walk target.

#include <cmath>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_world.h"
#include "core/math/vector3.h"
#include "core/random/random_generator.h"

namespace zrn {

// The path activity the agent runs or is about to run; null when neither
// is one.
inline AIActivityPath* PathActivityOf(const AIAgent& agent) {
  const int32_t pathId = AIActivityPath::FactoryEntry().id;
  for (AIActivity* const activity : {agent.PendingActivity(), agent.CurrentActivity()}) {
    if (activity == nullptr) continue;
    const AIActivity::Entry* const entry = activity->GetFactoryEntry();
    if (entry != nullptr && entry->id == pathId) return static_cast<AIActivityPath*>(activity);
  }
  return nullptr;
}

// The agent's path activity, requested when it runs another.
inline AIActivityPath* RequestPathActivity(AIAgent& agent) {
  AIActivityPath* const running = PathActivityOf(agent);
  if (running != nullptr) return running;
  AIActivity* const made = agent.RequestActivity(AIActivityPath::FactoryEntry().id);
  return made != nullptr && made->GetFactoryEntry() == &AIActivityPath::FactoryEntry()
             ? static_cast<AIActivityPath*>(made)
             : nullptr;
}

inline void RequestIdleStand(AIAgent& agent) { agent.RequestActivity(AIActivityIdleStand::FactoryEntry().id); }

// Uniform in [low, high).
inline float UniformIn(float low, float high) { return low + RandomFloat() * (high - low); }

// The point shifted in x and z by uniform amounts in [-spread, spread],
// on the terrain.
inline Vector3 ScatteredOnGround(const AIAgent& agent, Vector3 point, float spread) {
  point.z += UniformIn(-spread, spread);
  point.x += UniformIn(-spread, spread);
  point.y = agent.World().Perception().TerrainHeight(point.x, point.z);
  return point;
}

}  // namespace zrn
