/*
 * Fills a movement record from one named member of a behaviour's config class. Several fallbacks
 * are values read just before, so the order of the reads matters: optimal speed falls back to
 * maximum speed, goal speed to optimal speed, waypoint radius to stop radius.
 */
#include "ai/agent/ai_movement_params.h"

#include <string>

#include "ai/agent/ai_config_reads.h"
#include "config/readers/float_readers.h"
#include "navmesh/path_graph_filters.h"

namespace zrn {

namespace {

constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

}  // namespace

void LoadMovementParams(AIMovementParams& params, const ParamEntry& behaviourClass, std::string_view blockName,
                        const PathGraphFilters* filters) {
  const ParamEntryPtr blockEntry = AIClassMember(behaviourClass, std::string(blockName));
  if (!blockEntry) return;
  const ParamEntry& block = *blockEntry;

  // These fallbacks differ from the record's constructed values: a block without "slowRadius" gets
  // 0, not 1.
  params.maxSpeed = FloatOr(block, "maxSpeed", 3.0f);
  params.optimalSpeed = FloatOr(block, "optimalSpeed", params.maxSpeed);
  params.minSpeed = FloatOr(block, "minSpeed", 0.0f);
  params.acceleration = FloatOr(block, "acceleration", 3.0f);
  // Config gives degrees per second; the fallback of 180 is stored as about 3.14 radians.
  params.maxAngleSpeed = FloatOr(block, "maxAngleSpeed", 180.0f) * kDegreesToRadians;
  params.slowRadius = FloatOr(block, "slowRadius", 0.0f);
  // A stop radius means stopping there: no speed is left at the goal.
  if (block.FindEntry("stopRadius")) {
    params.stopRadius = FloatOr(block, "stopRadius", 1.0f);
    params.goalSpeed = 0.0f;
  } else {
    // With only goalRadius 2 and optimalSpeed 4, the agent reaches the goal at speed 4, and the
    // waypoint radius becomes 2 as well.
    params.stopRadius = FloatOr(block, "goalRadius", 1.0f);
    params.goalSpeed = FloatOr(block, "goalSpeed", params.optimalSpeed);
  }
  params.waypointRadius = FloatOr(block, "waypointRadius", params.stopRadius);
  params.maxSpeedRange = FloatOr(block, "maxSpeedRange", std::numeric_limits<float>::max());
  params.optimalSpeedRange = FloatOr(block, "optimalSpeedRange", params.maxSpeedRange);
  params.startAnimationMaxSpeed = FloatOr(block, "startAnimationMaxSpeed", 0.0f);

  // Built from zero, so a false entry clears a flag the record already had.
  uint8_t flags = 0;
  if (AIBoolOr(block, "useStartAnimation", true)) flags |= kMovementUseStartAnimation;
  if (AIBoolOr(block, "slowToTurn", true)) flags |= kMovementSlowToTurn;
  if (AIBoolOr(block, "smoothAcceleration", true)) flags |= kMovementSmoothAcceleration;
  params.flags = flags;

  const ParamEntryPtr filterName = block.FindEntry("pathFilter");
  if (!filterName) {
    // Settled before the null test below, so the default applies even when no filters are passed.
    params.pathFilter = AIMovementParams::DefaultFilter();
    return;
  }
  if (filters == nullptr) return;
  if (const PathGraphFilter* const named = filters->Find(AITextOf(filterName))) params.pathFilter = *named;
}

}  // namespace zrn
