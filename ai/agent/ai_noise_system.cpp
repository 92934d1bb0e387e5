/*
 * Carries a noise from its maker to the agents that can hear it. The sink finds the installed
 * agent world and passes the noise to its system, where AddNoise builds an event and Propagate
 * gathers listeners and weakens the strength for each one separately. The event is shared by all
 * listeners of a propagation, so its strength field holds only the value for the agent being
 * called.
 */
#include "ai/agent/ai_noise_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "ai/ai_world.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"

namespace zrn {
namespace ai_noise_system {

// Applied twice: a noise below 0.1 is given up at the start, and a listener reacts only above 0.1,
// so exactly 0.1 passes the first test but not the second.
constexpr float kHeard = 0.1f;
constexpr float kObstacleTestRange = 50.0f;
constexpr float kObstacleTestLength = 10.0f;

// NaN and both infinities give 0, not the upper limit; finite values are held between 0 and 2000.
float ClampedRange(float value) {
  if (!std::isfinite(value)) return 0.0f;
  return std::clamp(value, 0.0f, kMaxConfiguredNoiseRange);
}

}  // namespace ai_noise_system

void AINoiseSystem::LoadParams(const ParamEntry& aiParams) {
  maxNoiseRange_ = ai_noise_system::ClampedRange(FloatOr(aiParams, "maxNoiseRange", 400.0f));
  rainToNoiseMultiplier_ = FloatOr(aiParams, "rainToNoiseMultiplier", 30.0f);
  seaToNoiseMultiplier_ = FloatOr(aiParams, "seaToNoiseMultiplier", 30.0f);
  noiseDampeningMultiplier_ = FloatOr(aiParams, "noiseDampeningMiltiplier", 0.5f);
  noiseCollisionDampeningMultiplier_ = FloatOr(aiParams, "noiseCollisionDampeningMultiplier", 0.2f);
}

void AINoiseSystem::CountNonFinite(const char* what) {
  // The count has a single bit set exactly when count & (count - 1) is 0: 4 & 3 is 0 and reports,
  // 6 & 5 is 4 and stays quiet.
  ++droppedNonFinite_;
  // Once, then at every power of two: a weapon or script gone wrong cannot
  // flood the report.
  if ((droppedNonFinite_ & (droppedNonFinite_ - 1)) == 0) {
    LstF("Agent AI: dropped a non-finite %s (%llu non-finite noises and damage so far)", what,
         static_cast<unsigned long long>(droppedNonFinite_));
  }
}

void AINoiseSystem::AddNoise(::Entity* source, const Vector3& position, const AINoiseParams& params,
                             float multiplier) {
  const AIPerception& perception = world_.Perception();
  AINoiseEvent event;
  // The maker hands over the source's current place with the noise.
  event.position = position;
  if (source != nullptr) {
    event.team = perception.AITeam(*source);
    // Clearing the top bit keeps the id within int64_t; an id of 0 gives -1, the same key as a
    // noise without a source.
    event.sourceKey = static_cast<int64_t>(perception.ObjectId(*source) & ~(uint64_t{1} << 63)) - 1;
  }
  event.time = world_.NowMs();
  event.params = params;
  event.strength = params.strength;
  Propagate(event, source, multiplier);
}

void AINoiseSystem::Propagate(AINoiseEvent& event, ::Entity* source, float multiplier) {
  // The base is the strength in params times the multiplier; whatever event.strength held on entry
  // is not read.
  const float s = multiplier * event.params.strength;
  // Must come before the threshold: NaN compares false with everything and would slip past the
  // test below.
  if (!std::isfinite(s) || !event.position.IsFinite()) {
    CountNonFinite(std::isfinite(s) ? "noise position" : "noise strength");
    return;
  }
  if (s < ai_noise_system::kHeard) return;
  std::vector<AIAgent*> listeners;
  world_.AgentsInRadius(event.position, maxNoiseRange_, listeners);
  const AIPerception& perception = world_.Perception();
  if (source != nullptr) {
    // The source's own noise is weakened by rain and sea only, with no obstacle test, then the
    // event is set back to the undampened strength.
    event.strength = EnvironmentDampening(event.position, s);
    perception.AddOwnNoise(*source, event.strength);
    event.strength = s;
  }
  for (AIAgent* agent : listeners) {
    ::Entity* const listener = agent->Character().AsEntity();
    if (source != nullptr && listener == source) continue;
    if (agent->IsFriendOfTeam(event.team)) continue;
    const Vector3 listenerPosition = agent->GetPosition();
    // The order changes the result, since an obstacle multiplies and the weather subtracts. With
    // strength 20, an obstacle factor of 0.2 and a weather loss of 1.5, this gives 20 * 0.2 - 1.5
    // = 2.5; the other way round it would be 3.7. The team multiplier scales what is left.
    float strength = CollisionDampening(event.position, source, listener, listenerPosition, s);
    strength = EnvironmentDampening(listenerPosition, strength);
    if (event.team != -1) strength *= agent->Template().noise.GetTeamMultiplier(event.team);
    event.strength = strength;
    if (strength > ai_noise_system::kHeard) agent->OnNoise(event, source);
  }
}

float AINoiseSystem::EnvironmentDampening(const Vector3& position, float strength) const {
  const AIPerception& perception = world_.Perception();
  const float rain = std::max(0.0f, perception.Rain() * rainToNoiseMultiplier_);
  const float sea = perception.SeaAt(position) * seaToNoiseMultiplier_;
  // Only the louder of rain and sea counts, not their sum. With the default multipliers, rain 0.5
  // gives 15 and sea 0.2 gives 6, so 15 * 0.5 = 7.5 is taken off and strength 20 becomes 12.5. The
  // result stops at 0.
  return std::max(strength - std::max(rain, sea) * noiseDampeningMultiplier_, 0.0f);
}

float AINoiseSystem::CollisionDampening(const Vector3& noisePosition, const ::Entity* source,
                                        const ::Entity* listener, const Vector3& listenerPosition,
                                        float strength) const {
  // Points from the listener towards the noise, so the test covers the listener's end of the path.
  // Beyond 50 the strength is returned untested; at 40 the vector is scaled by 10 / 40 and only
  // the nearest 10 are tested. A distance of 0 never reaches the division.
  Vector3 v = noisePosition - listenerPosition;
  const float d = v.Size();
  if (d > ai_noise_system::kObstacleTestRange) return strength;
  if (d > ai_noise_system::kObstacleTestLength) v = v * (ai_noise_system::kObstacleTestLength / d);
  ++obstacleTests_;
  AILineOfSightRequest request;
  // Both ends are ignored so that neither the source's nor the listener's own body counts as the
  // obstacle.
  request.ignoreA = source;
  request.ignoreB = listener;
  request.start = listenerPosition;
  request.end = listenerPosition + v;
  LineOfSight(world_.Perception(), request);
  return request.blocked ? strength * noiseCollisionDampeningMultiplier_ : strength;
}

void AIWorldNoiseSink::AddNoise(::Entity* source, const Vector3& position, const AINoiseParams& params,
                                float multiplier) {
  // Looked up on each call instead of being stored, so the sink follows whichever world is
  // installed at that moment.
  AIWorld* const world = TheAiWorld().AgentWorld();
  if (world != nullptr) world->NoiseSystem().AddNoise(source, position, params, multiplier);
}

void AIWorldNoiseSink::Propagate(const AINoiseRecord& noise, ::Entity* person, float multiplier) {
  AIWorld* const world = TheAiWorld().AgentWorld();
  if (world == nullptr) return;
  AINoiseEvent event;
  event.position = noise.position;
  // Team and source key come from the record, not from the person, who may be null; the person is
  // used only to record their own noise and to skip them as a listener.
  event.sourceKey = noise.sourceId;
  event.team = noise.value;
  event.time = noise.timeMs;
  event.strength = noise.strength;
  event.params = noise.params;
  world->NoiseSystem().Propagate(event, person, multiplier);
}

}  // namespace zrn
