#pragma once
// How a behaviour moves its agent: speeds, acceleration and turn rate, when
// to slow and stop, and which mesh areas and flags its paths may use. Each
// behaviour data class reads its named blocks ("WalkingMovement",
// "ChaseToAttackMovement", ...) with LoadMovementParams; the path activity
// hands the record to the agent's path agent.

#include <cstdint>
#include <limits>
#include <string_view>

#include "navmesh/path_graph_filter.h"

class ParamEntry;

namespace zrn {

class PathGraphFilters;

inline constexpr uint8_t kMovementUseStartAnimation = 0x01;
inline constexpr uint8_t kMovementSlowToTurn = 0x02;
inline constexpr uint8_t kMovementSmoothAcceleration = 0x04;

// The filter a block without "pathFilter" gets: costs 1, every flag
// included, disabled, swim, swimsea, jumpover, jumpdown, climb, crawl,
// crouch and the unreachable 0x8000 excluded.
inline constexpr uint16_t kMovementDefaultExcludeFlags = 0x8FB2;
// The filter a record is made with, before any block is read.
inline constexpr uint16_t kMovementConstructedExcludeFlags = 0x8002;

struct AIMovementParams {
  float maxSpeed = 3.0f;
  float optimalSpeed = 3.0f;
  float minSpeed = 0.0f;
  float acceleration = 3.0f;
  // Radians per second.
  float maxAngleSpeed = 6.2831855f;
  float slowRadius = 1.0f;
  // "stopRadius", else "goalRadius".
  float stopRadius = 0.5f;
  float goalSpeed = 0.0f;
  float waypointRadius = 0.5f;
  float maxSpeedRange = std::numeric_limits<float>::max();
  float optimalSpeedRange = std::numeric_limits<float>::max();
  float startAnimationMaxSpeed = 0.0f;
  uint8_t flags = kMovementUseStartAnimation | kMovementSlowToTurn | kMovementSmoothAcceleration;
  PathGraphFilter pathFilter = ConstructedFilter();

  bool UseStartAnimation() const { return (flags & kMovementUseStartAnimation) != 0; }
  bool SlowToTurn() const { return (flags & kMovementSlowToTurn) != 0; }
  bool SmoothAcceleration() const { return (flags & kMovementSmoothAcceleration) != 0; }

  static PathGraphFilter ConstructedFilter() {
    PathGraphFilter filter;
    filter.includeFlags = 0xFFFF;
    filter.excludeFlags = kMovementConstructedExcludeFlags;
    return filter;
  }
  static PathGraphFilter DefaultFilter() {
    PathGraphFilter filter;
    filter.includeFlags = 0xFFFF;
    filter.excludeFlags = kMovementDefaultExcludeFlags;
    return filter;
  }
};

// Reads the member class of that name of the behaviour's class into the
// record; without such a member the record is left as it is. A "pathFilter"
// is looked up in the world's filters (none: no filters), and a name it does
// not hold leaves the record's filter unchanged.
void LoadMovementParams(AIMovementParams& params, const ParamEntry& behaviourClass, std::string_view blockName,
                        const PathGraphFilters* filters);

}  // namespace zrn
