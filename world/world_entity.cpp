/*
 * Carries an entity's requests to leave simulation, grades its precision by distance to the
 * observers, and meters out its simulation time. A request first records its flag or state, then
 * passes through one routine to the entity's list or, for a sleeping item, to the World. The step
 * functions share the entity's accumulators: the Optimized ones wait for a full period where one
 * is set, while the Rest ones drain what is left.
 */
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/entity_lists.h"
#include "world/game_globals.h"
#include "world/world.h"

WorldEntity::WorldEntity(LODShape* shape, ObjectType* type, const CreationRecord& record)
    : ObjectTyped(shape, type, record) {}

WorldEntity::~WorldEntity() = default;

// The flag is set before queueing, so whoever handles the entity already sees it as deleted; a
// repeated call does nothing.
void WorldEntity::SetDelete() {
  if (IsDeleted()) return;
  flags_ |= kDeleteFlag;
  RequestMoveOutOrDelete();
}

void WorldEntity::RequestMoveOut() {
  if (outState_ != kInSimulation) return;
  outState_ = kLeaving;
  RequestMoveOutOrDelete();
}

void WorldEntity::RequestSleep() {
  if (sleeping_ || fallsAsleep_) return;
  fallsAsleep_ = true;
  RequestMoveOutOrDelete();
}

// An entity that is in no list and not asleep is not queued anywhere; only its flag or state
// records the request.
void WorldEntity::RequestMoveOutOrDelete() {
  if (list_ != nullptr) {
    list_->QueueMoveOutOrDelete(*this);
  } else if (sleeping_) {
    if (::World* const world = GetWorld()) world->MoveSleepingItemOut(*this);
  }
}

// Returns 0 for the nearest grade up to 3 for the farthest. With a view distance of 1000, grade 0
// reaches 100, grade 1 reaches 1000 and grade 2 reaches 1500. Sleeping entities get 3 without a
// distance test.
int WorldEntity::GetPrecision(const Vector3* observers, int count) const {
  if (sleeping_) return 3;
  const Vector3 position = GetVisualState().Position();
  // Four running minima, so that the observers are not one chain of
  // dependent comparisons.
  float nearest[4] = {1e20f, 1e20f, 1e20f, 1e20f};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      nearest[lane] = std::min(nearest[lane], (observers[i + lane] - position).SquaredSize());
    }
  }
  for (; i < count; ++i) nearest[0] = std::min(nearest[0], (observers[i] - position).SquaredSize());
  float distance2 = std::min(std::min(nearest[0], nearest[1]), std::min(nearest[2], nearest[3]));
  const float size = GetRadius();
  // 0.04 is 0.2 squared: a radius of at least a fifth of the distance is subtracted from it. A
  // radius of 50 at 200 counts as 150.
  if (size > 0.0f && size * size >= 0.04f * distance2) {
    const float reduced = std::max(0.0f, std::sqrt(distance2) - size);
    distance2 = reduced * reduced;
  }
  const float view = TheGameGlobals().visibility.currentViewDistance;
  if (distance2 > (view + 500.0f) * (view + 500.0f)) return 3;
  if (distance2 > view * view) return 2;
  const float near = std::min(0.3f * view, 100.0f);
  if (distance2 > near * near) return 1;
  return 0;
}

// --- step functions ----------------------------------------------------------------------------

void WorldEntity::SimulateOptimized(WorldEntity& entity, float deltaT, int precision) {
  // Time is not accumulated while simulation is disabled, so it is not caught up later.
  if (entity.simulationDisabled_) return;
  entity.simulationAccumulator_ += deltaT;
  const float period = entity.simulationPeriod_;
  if (period > 0.0f && entity.simulationAccumulator_ < period) return;
  // At most one step per call, and the excess is kept: with a period of 0.1 and 0.25 accumulated,
  // 0.1 is simulated and 0.15 remains.
  const float step = period > 0.0f ? std::min(entity.simulationAccumulator_, period) : entity.simulationAccumulator_;
  entity.simulationAccumulator_ -= step;
  entity.Simulate(step, precision);
}

void WorldEntity::SimulateOptimizedOrRest(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  if (entity.simulationPeriod_ > 0.0f) {
    SimulateOptimized(entity, deltaT, precision);
    return;
  }
  const float step = entity.simulationAccumulator_ + deltaT;
  entity.simulationAccumulator_ = 0.0f;
  entity.Simulate(step, precision);
}

void WorldEntity::SimulateFastOptimized(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  entity.simulationAccumulator_ += deltaT;
  const float period = entity.simulationPeriod_;
  if (period <= 0.0f) {
    const float step = entity.simulationAccumulator_;
    entity.simulationAccumulator_ = 0.0f;
    entity.Simulate(step, precision);
    return;
  }
  // Runs as many full periods as fit: 0.25 at a period of 0.1 gives two steps and leaves 0.05.
  // Simulate may delete the entity, hence the check before each step.
  while (entity.simulationAccumulator_ >= period && !entity.IsDeleted()) {
    entity.simulationAccumulator_ -= period;
    entity.Simulate(period, precision);
  }
}

void WorldEntity::SimulateFastRest(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  entity.simulationAccumulator_ += deltaT;
  // Without a period the limit is so large that all the pending time goes into a single step.
  const float period = entity.simulationPeriod_ > 0.0f ? entity.simulationPeriod_ : std::numeric_limits<float>::max();
  while (entity.simulationAccumulator_ > 1e-4f && !entity.IsDeleted()) {
    const float step = std::min(entity.simulationAccumulator_, period);
    entity.simulationAccumulator_ -= step;
    entity.Simulate(step, precision);
  }
}

void WorldEntity::SimulateAIOptimized(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  entity.aiAccumulator_ += deltaT;
  if (entity.aiAccumulator_ < entity.aiPeriod_) return;
  // Unlike the physical step, this one is not cut to the period: 0.7 accumulated at a period of
  // 0.5 is handed over whole.
  const float step = entity.aiAccumulator_;
  entity.aiAccumulator_ = 0.0f;
  entity.SimulateAI(step, precision);
}

void WorldEntity::SimulateAIRest(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  const float step = entity.aiAccumulator_ + deltaT;
  entity.aiAccumulator_ = 0.0f;
  if (step > 0.0f) entity.SimulateAI(step, precision);
}

void WorldEntity::SimulateRest(WorldEntity& entity, float deltaT, int precision) {
  if (entity.simulationDisabled_) return;
  entity.simulationAccumulator_ += deltaT;
  // A remainder this small stays in the accumulator for a later call.
  if (entity.simulationAccumulator_ <= 1e-4f) return;
  const float step = entity.simulationAccumulator_;
  entity.simulationAccumulator_ = 0.0f;
  entity.Simulate(step, precision);
}
