#pragma once
// What the animal groups share besides their schedule: the catch-up check
// that calls stragglers back to the leader, the safe keeper that now and
// then tells one calm animal to keep watch, the placement of a group's
// animals around its position at a level-of-detail change, and the walks
// along a group path.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ai/agent/ai_spatial.h"
#include "core/math/vector3.h"

namespace zrn {

class AIAgent;
class AIWorld;

// The filter of the agent's path agent; the fallback without one.
AINavFilter AgentNavFilter(const AIAgent& agent, const AINavFilter& fallback = AINavFilter());

class CatchUpChecker {
 public:
  void Configure(float testDelaySeconds, float startRadius, float targetRadius);
  void SetLastCheck(int64_t nowMs) { lastCheckMs_ = nowMs; }
  // Every test delay: an agent farther than the start radius from the
  // leader is sent a point near the leader.
  void Update(std::span<AIAgent* const> agents, const AIAgent* leader, int64_t nowMs);

 private:
  int64_t lastCheckMs_ = 0;
  float testDelay_ = 4.0f;
  float startRadius_ = 30.0f;
  float targetRadius_ = 7.0f;
};

class SafeKeeper {
 public:
  void Configure(float singleMin, float singleMax, float intervalMin, float intervalMax);
  void Restart();
  void Update(float dt, std::span<AIAgent* const> agents);
  const AIAgent* Watcher() const { return watcher_; }

 private:
  const AIAgent* watcher_ = nullptr;
  float singleDelayMin_ = 5.0f;
  float singleDelayMax_ = 10.0f;
  float singleDelayLeft_ = 0.0f;
  bool singleDelayRunning_ = false;
  float intervalMin_ = 0.0f;
  float intervalMax_ = 5.0f;
  float intervalLeft_ = 0.0f;
};

// Each agent, in order, to a walkable point within the radius of the
// position, apart from the others and an easy walk to each; an agent
// without one in 50 tries stays.
void PlaceAgentsAroundGroup(std::span<AIAgent* const> agents, const Vector3& position, float radius,
                            float leastDistance, const AIWorld& world);

// The point of the polyline nearest to the position and its segment;
// none with fewer than two points.
std::optional<std::pair<Vector3, size_t>> NearestPointOnPath(const std::vector<Vector3>& points,
                                                             const Vector3& position);
// The point that far along the polyline from a point of that segment; its
// last point when the polyline ends first.
Vector3 PointAheadOnPath(const std::vector<Vector3>& points, const Vector3& start, size_t segment, float distance);

}  // namespace zrn
