// The per-frame update of an effect instance: at once on the calling
// thread, or as a job on the engine's job threads that the particle
// system's flush joins.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <new>
#include <optional>

#include "core/profiler/profiler.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_queries.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/physics_controller.h"
#include "src/system/thread_manager.h"

namespace zrn {

namespace particle_update {

// The trace settings of particle collisions.
constexpr uint32_t kTraceFlags = 2;
constexpr uint32_t kTraceLayers = 112;
constexpr float kCollisionMargin = 0.5f;
constexpr float kEmptyBox = 0.125f;

}  // namespace particle_update

void ParticleUpdateBatch::Run() {
  const ProfilerScope scope("ParticleEmitorThreadUpdate", "zrn::ParticleEffectUpdateJob::Run");
  // The main thread has just written the orders: each of their lines comes
  // from its cache, which takes far longer than from memory nearby. Asked
  // for all at once, they come side by side while the first instances step.
  const char* const first = reinterpret_cast<const char*>(orders.data());
  const char* const end = reinterpret_cast<const char*>(orders.data() + count);
  for (const char* line = first; line < end; line += 64) __builtin_prefetch(line, 0, 3);
  for (uint32_t i = 0; i < count; ++i) {
    const ParticleUpdateOrder& order = orders[i];
    ParticleEffectInstance& instance = *order.instance;
    finished[i] = instance.EffectPtr()->StepInstance(world, wind, *order.entity, instance, order.dt,
                                                     order.flags, order.transform, order.entityBounds,
                                                     order.addedVelocity, order.previousPosition)
                      ? 1
                      : 0;
  }
}

bool ParticleEffect::UpdateAnim(Entity& entity, ParticleEffectInstance& instance, float dt, uint32_t flags) {
  const ProfilerScope scope("ParticlesUpdate", "zrn::ParticleEffect::UpdateAnim");
  if (dt == 0 || instance.GetJobState() != ParticleEffectInstance::kIdle) return instance.result != 0;

  BaseWorld* const world = CurrentWorld();
  Matrix4 transform = entity.GetTransform();
  if ((entity.Flags() & EntityFlags::kScaledTransform) != 0) {
    for (int i = 0; i < 3; ++i)
      transform.orientation.SetColumn(i, transform.orientation.Column(i).Normalized());
  }
  if (!instance.initialized) {
    instance.initialized = true;
    instance.previousPosition = transform.position;
  } else if ((flags & ParticleUpdate::kResetPosition) != 0) {
    instance.previousPosition = transform.position;
  }

  Vector3 added;
  if (instance.velAffect > 0) {
    Vector3 body;
    if (const PhysicsController* controller = entity.GetPhysicsController(); controller != nullptr)
      body = controller->GetVelocityAt(transform.position);
    added = (instance.extraVelocity + body) * instance.velAffect;
  }

  const bool here = system_->EditorMode() || (flags & ParticleUpdate::kOnCallingThread) != 0 ||
                    (flags_ & kEmitorCollide) != 0 || !instance.SharedOwner();
  if (here) {
    const ProfilerScope update("ParticleEmitorUpdate", "zrn::ParticleEffect::UpdateAnim");
    ParticleWind live;
    if (world != nullptr) live = ParticleWind::Of(*world);
    instance.result = UpdateInstance(world, world != nullptr ? &live : nullptr, entity, instance, dt, flags,
                                     transform, entity.GetWorldBounds(), added)
                          ? 1
                          : 0;
    entity.SetFlags(EntityFlags::kDirty, false);
  } else if (instance.TryQueueJob()) {
    // The stored result, read before the job can write the next one.
    const bool stored = instance.result != 0;
    const ParticleWind* const wind = world != nullptr ? &system_->JobWind(*world) : nullptr;
    // A job reads the entity's box only for the wind sources around it
    // (collisions never run as jobs): the world box of an entity can cost
    // more to make than the rest of the queueing.
    const Bounds box = instance.ReadsEntityBounds() ? entity.GetWorldBounds() : Bounds{};
    system_->QueueUpdate(world, wind, {&entity, &instance, dt, flags, transform, added, box, instance.previousPosition});
    // The job steps from the copy; the instance's own is the main thread's.
    instance.previousPosition = transform.position;
    return stored;
  }
  return instance.result != 0;
}

bool ParticleEffect::UpdateInstance(BaseWorld* world, const ParticleWind* wind, Entity& entity,
                                    ParticleEffectInstance& instance, float dt, uint32_t flags, const Matrix4& transform,
                                    const Bounds& entityBounds, const Vector3& addedVelocity) {
  const bool result = StepInstance(world, wind, entity, instance, dt, flags, transform, entityBounds, addedVelocity,
                                   instance.previousPosition);
  instance.previousPosition = transform.position;
  return result;
}

bool ParticleEffect::StepInstance(BaseWorld* world, const ParticleWind* wind, Entity& entity,
                                  ParticleEffectInstance& instance, float dt, uint32_t flags, const Matrix4& transform,
                                  const Bounds& entityBounds, const Vector3& addedVelocity,
                                  const Vector3& previousPosition) {
  // The table of sources and the trace are made only for the instances that
  // use them: clearing them costs as much as the step of a small emitter.
  // The table is raw room that only the sources found are made in (an
  // optional table was cleared on every step, used or not).
  alignas(ParticleWindSource) std::byte sourceRoom[sizeof(ParticleWindSource) * 32];
  uint32_t sourceCount = 0;
  const bool windAffected = wind != nullptr && (instance.Flags() & ParticleEffectInstance::kWindAffected) != 0;
  if (windAffected) {
    const uint32_t mask = WindSourcesInBox(wind->sources, entityBounds);
    for (uint32_t j = 0; j < 32; ++j) {
      if ((mask & (1u << j)) == 0 || j >= wind->sources.size()) continue;
      const WindSource& source = wind->sources[j];
      new (sourceRoom + sizeof(ParticleWindSource) * sourceCount++)
          ParticleWindSource{{source.position[0], source.position[1], source.position[2]}, source.radiusSq, j};
    }
  }

  std::optional<MTrace> trace;
  ParticleStepInput input;
  input.world = world;
  input.wind = wind;
  input.transform = transform;
  input.dt = dt;
  input.updateFlags = flags;
  if (sourceCount > 0) input.windSources = {std::launder(reinterpret_cast<const ParticleWindSource*>(sourceRoom)), sourceCount};
  input.addedVelocity = addedVelocity;
  input.previousPosition = previousPosition;
  if (world != nullptr && (flags_ & kEmitorCollide) != 0) {
    trace.emplace();
    trace->ignore = &entity;
    trace->flags = particle_update::kTraceFlags;
    trace->layerMask = particle_update::kTraceLayers;
    Bounds grown = entityBounds;
    for (int a = 0; a < 3; ++a) {
      grown.mins[a] -= particle_update::kCollisionMargin;
      grown.maxs[a] += particle_update::kCollisionMargin;
    }
    input.trace = &*trace;
    input.collisionContext = world->GetParticleCollisionContext(grown, false);
  }

  Bounds bounds{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  bool result = true;
  for (uint32_t i = 0; i < instance.StateCount() && i < emitorCount_; ++i)
    result &= instance.State(i).Simulate(emitors_[i], input, bounds);

  const bool filled = bounds.mins[0] <= bounds.maxs[0] && bounds.mins[1] <= bounds.maxs[1] &&
                      bounds.mins[2] <= bounds.maxs[2];
  for (int a = 0; a < 3; ++a) {
    if (filled) {
      instance.box.mins[a] = std::min(bounds.mins[a] - transform.position[a], -particle_update::kEmptyBox);
      instance.box.maxs[a] = std::max(bounds.maxs[a] - transform.position[a], particle_update::kEmptyBox);
    } else {
      instance.box.mins[a] = -particle_update::kEmptyBox;
      instance.box.maxs[a] = particle_update::kEmptyBox;
    }
  }
  return result;
}

void ParticleEffect::RefreshRenderKeys(uint32_t stamp) {
  if (static_cast<uint32_t>(renderFrame_) == stamp) return;
  renderFrame_ = static_cast<int32_t>(stamp);
  for (uint32_t i = 0; i < emitorCount_; ++i)
    emitors_[i].renderKey = emitors_[i].paramsSlot | (15u - i) << 15;
}

}  // namespace zrn
