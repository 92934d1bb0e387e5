/*
 * Picks walkable points for a group's animals and decides when one is told to rejoin its leader or
 * keep watch. The two timed checkers hold their own settings and timers, while the caller hands in
 * the agents on each update. Their orders go out as messages to the animal; only the placement
 * moves animals directly. Point searches use each agent's own path filter, so a point suits the
 * animal that gets it. The two path functions work as a pair: the point and segment found by the
 * first are the start from which the second walks on.
 */
#include "ai/behaviours/animal_group_mechanisms.h"

#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "core/math/vector3.h"
#include "navmesh/agents/path_graph_agent.h"

namespace zrn {
namespace animal_group_mechanisms {

constexpr int32_t kPointDraws = 10;
constexpr int32_t kPlacementTries = 50;
constexpr int32_t kWatcherDraws = 5;
// The placed height stands this far above the ground or the sea.
constexpr float kPlacementLift = 0.1f;

// Whether the agent's current behaviour is a graze-rest one that is not
// keeping watch.
bool CanKeepWatch(const AIAgent& agent) {
  const AIBehaviour* const behaviour = agent.CurrentBehaviour();
  // Comparing the factory entries is what makes the cast below valid; a null behaviour or one of
  // another kind answers false first.
  return behaviour != nullptr && behaviour->GetFactoryEntry() == &AIBehaviourGrazeRest::FactoryEntry() &&
         static_cast<const AIBehaviourGrazeRest*>(behaviour)->Special() != AIBehaviourGrazeRest::kSafety;
}

}  // namespace animal_group_mechanisms

AINavFilter AgentNavFilter(const AIAgent& agent, const AINavFilter& fallback) {
  const AIPathAgent* const path = agent.PathAgent();
  const PathGraphAgent* const nav = path != nullptr ? path->NavAgent() : nullptr;
  if (nav == nullptr) return fallback;
  // Just the two flag sets are copied; anything else in the filter keeps its default.
  AINavFilter filter;
  filter.includeFlags = nav->Filter().includeFlags;
  filter.excludeFlags = nav->Filter().excludeFlags;
  return filter;
}

void CatchUpChecker::Configure(float testDelaySeconds, float startRadius, float targetRadius) {
  testDelay_ = testDelaySeconds;
  startRadius_ = startRadius;
  targetRadius_ = targetRadius;
}

void CatchUpChecker::Update(std::span<AIAgent* const> agents, const AIAgent* leader, int64_t nowMs) {
  // With a delay of 4 seconds, 3999 ms since the last check returns and 4000 ms goes on. The time
  // is stored even when nobody has strayed.
  if (leader == nullptr || static_cast<float>(nowMs - lastCheckMs_) * 0.001f < testDelay_) return;
  lastCheckMs_ = nowMs;
  const Vector3 at = leader->GetPosition();
  for (AIAgent* const agent : agents) {
    if (agent == leader || !(HorizontalDistance(agent->GetPosition(), at) > startRadius_)) continue;
    const AIWorld& world = agent->World();
    if (const std::optional<Vector3> point =
            FindRandomNavPoint(at, targetRadius_, world.PathGraphWorld(), world.Perception(),
                               animal_group_mechanisms::kPointDraws, AgentNavFilter(*agent))) {
      agent->SendToHL(AIMsgAgentCatchUpGroup(*point));
    }
  }
}

void SafeKeeper::Configure(float singleMin, float singleMax, float intervalMin, float intervalMax) {
  singleDelayMin_ = singleMin;
  singleDelayMax_ = singleMax;
  intervalMin_ = intervalMin;
  intervalMax_ = intervalMax;
}

// A lone animal gets no second watch message while watcher_ is set, so this call is what allows
// another, after a newly drawn delay.
void SafeKeeper::Restart() {
  watcher_ = nullptr;
  singleDelayLeft_ = AIRandomBetween(singleDelayMin_, singleDelayMax_);
  singleDelayRunning_ = true;
}

void SafeKeeper::Update(float dt, std::span<AIAgent* const> agents) {
  if (agents.size() == 1) {
    if (singleDelayRunning_) {
      singleDelayLeft_ -= dt;
      // The update that ends the delay returns as well; the message goes out on the next one.
      if (!(singleDelayLeft_ > 0.0f)) singleDelayRunning_ = false;
      return;
    }
    if (watcher_ != nullptr) return;
    watcher_ = agents.front();
    agents.front()->SendToHL(AIMsgStartSafeMode());
    return;
  }
  if (agents.empty()) return;
  intervalLeft_ -= dt;
  if (!(intervalLeft_ < 0.0f)) return;
  // Redrawn before the animals are tried, so a round that finds no calm one waits a whole interval
  // instead of trying again on the next update.
  intervalLeft_ = AIRandomBetween(intervalMin_, intervalMax_);
  for (int32_t draw = 0; draw < animal_group_mechanisms::kWatcherDraws; ++draw) {
    // Draws may repeat an animal, so five of them can miss the one that could watch.
    AIAgent* const drawn = agents[AIRandomIndex(agents.size())];
    if (!animal_group_mechanisms::CanKeepWatch(*drawn)) continue;
    drawn->SendToHL(AIMsgStartSafeMode());
    return;
  }
}

void PlaceAgentsAroundGroup(std::span<AIAgent* const> agents, const Vector3& position, float radius,
                            float leastDistance, const AIWorld& world) {
  const AIPathGraphWorld* const paths = world.PathGraphWorld();
  for (AIAgent* const agent : agents) {
    const AINavFilter filter = AgentNavFilter(*agent);
    for (int32_t attempt = 0; attempt < animal_group_mechanisms::kPlacementTries; ++attempt) {
      const std::optional<Vector3> point = FindRandomNavPoint(position, radius, paths, world.Perception(),
                                                              animal_group_mechanisms::kPointDraws, filter);
      if (!point) continue;
      const bool fits = std::all_of(agents.begin(), agents.end(), [&](const AIAgent* other) {
        const Vector3 at = other->GetPosition();
        const float apart = HorizontalDistance(*point, at);
        if (apart < leastDistance) return false;
        const AIPathAnswer path = paths->FindPath(*point, at, filter.includeFlags, filter.excludeFlags);
        if (path.status != 0) return false;
        float length = 0.0f;
        for (size_t i = 1; i < path.points.size(); ++i) length += (path.points[i] - path.points[i - 1]).Size();
        // The walk may be at most twice the horizontal distance: for points 10 apart a path of 20
        // passes and one of 21, say around a cliff, does not.
        return length <= 2.0f * apart;
      });
      if (!fits) continue;
      Vector3 placed = *point;
      // The height of the walkable point is replaced by that of the surface at the same x and z.
      placed.y = agent->Character().SurfaceHeightAboveWater(placed.x, placed.z) + animal_group_mechanisms::kPlacementLift;
      agent->Character().PlaceAt(placed);
      break;
    }
  }
}

std::optional<std::pair<Vector3, size_t>> NearestPointOnPath(const std::vector<Vector3>& points,
                                                             const Vector3& position) {
  if (points.size() < 2) return std::nullopt;
  float best = std::numeric_limits<float>::max();
  std::pair<Vector3, size_t> nearest{points.front(), 0};
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 a = points[i];
    const Vector3 ab = points[i + 1] - a;
    const float squared = ab.Dot(ab);
    // From (0,0,0) to (10,0,0) with the position at (4,0,3), t is 40 / 100 = 0.4 and the nearest
    // point is (4,0,0). A segment of no length takes t = 0, which avoids dividing by zero.
    const float t = squared > 0.0f ? std::clamp((position - a).Dot(ab) / squared, 0.0f, 1.0f) : 0.0f;
    const Vector3 on = a + ab * t;
    const float distance = (position - on).Size();
    // On a tie the earlier segment stays, so a corner belongs to the segment that ends there.
    if (distance < best) {
      best = distance;
      nearest = {on, i};
    }
  }
  return nearest;
}

// With points at x = 0, 10 and 20, a start at 4 in segment 0 and a distance of 9, the first 6 lead
// to 10 and the remaining 3 give 13.
Vector3 PointAheadOnPath(const std::vector<Vector3>& points, const Vector3& start, size_t segment, float distance) {
  if (points.empty()) return start;
  Vector3 from = start;
  for (size_t i = segment + 1; i < points.size(); ++i) {
    const float length = (points[i] - from).Size();
    if (length >= distance && length > 0.0f) return from + (points[i] - from) * (distance / length);
    distance -= length;
    from = points[i];
  }
  return points.back();
}

}  // namespace zrn
