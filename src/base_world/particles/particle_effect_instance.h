#pragma once
// One entity's running particle effect: a state per emitter, the entity's
// previous position (for trails and births by distance), the box of the
// particles, the job state that guards its update job, the parameters
// scripts change per instance, and its record with the live particles.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/matrix4.h"
#include "src/base_world/bounds.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_emitor_state.h"
#include "src/base_world/visual_object.h"

namespace zrn {

class Entity;
class SerializeInputAdapter;
class SerializeOutputAdapter;

// The parameter codes of "SetParticleParm" and "GetParticleParm".
enum ParticleParameterCode : int32_t {
  kEpConeAngle = 1,
  kEpEmitOffset = 2,
  kEpVelocity = 3,
  kEpVelocityRnd = 4,
  kEpAVelocity = 5,
  kEpSize = 6,
  kEpStretch = 7,
  kEpRandomAngle = 8,
  kEpRandomRot = 9,
  kEpAirResistance = 10,
  kEpAirResistanceRnd = 11,
  kEpGravityScale = 12,
  kEpGravityScaleRnd = 13,
  kEpBirthRate = 14,
  kEpBirthRateRnd = 15,
  kEpLifetime = 16,
  kEpLifetimeRnd = 17,
  kEpLifetimeByAnim = 18,
  kEpAnimOnce = 19,
  kEpRandFrame = 20,
  kEpEffectTime = 21,
  kEpRepeat = 22,
  kEpCurrentTime = 23,
  kEpActiveParticles = 24,
  kEpSort = 25,
  kEpWind = 26,
  kEpSpring = 27,
};

// The kind of value a code travels as; kNone for codes that are ignored.
ParticleParameter::Kind ParticleParameterKind(int32_t code);

class ParticleEffectInstance : public std::enable_shared_from_this<ParticleEffectInstance> {
 public:
  // Component flags.
  static constexpr uint32_t kWindAffected = 0x100;
  static constexpr uint32_t kStatesMade = 0x800000;

  enum JobState : uint32_t { kIdle = 0, kJobQueued = 1, kReleasedWhileQueued = 2 };

  // Places the previous position at the entity and makes the states; seed
  // starts the states' generators (emitter i gets seed + i).
  ParticleEffectInstance(std::shared_ptr<ParticleEffect> effect, const Entity& entity, uint32_t seed);
  ~ParticleEffectInstance();
  ParticleEffectInstance(const ParticleEffectInstance&) = delete;
  ParticleEffectInstance& operator=(const ParticleEffectInstance&) = delete;

  bool InitStates();
  void ReleaseStates();

  // The job state belongs to the thread that queues and flushes the
  // updates (the world's): the owner's release, the queueing and the flush
  // all run there, and update jobs never read it. Plain loads and stores
  // are enough: a locked instruction per instance twice a frame waited for
  // the instance's line before anything after it could go on, so the
  // misses of a frame's instances came one after another.
  //
  // The owner lets go: true when the instance may go now (no job queued);
  // false when the flush of the queued job is to delete it.
  bool Release();
  // Idle to queued; false when a job is already queued or the instance
  // was released.
  bool TryQueueJob() {
    if (jobState_.load(std::memory_order_relaxed) != kIdle) return false;
    jobState_.store(kJobQueued, std::memory_order_relaxed);
    return true;
  }
  // At the flush: queued to idle (true), or released while queued (false:
  // the instance goes).
  bool FinishJob() {
    if (jobState_.load(std::memory_order_relaxed) != kJobQueued) return false;
    jobState_.store(kIdle, std::memory_order_relaxed);
    return true;
  }
  uint32_t GetJobState() const { return jobState_.load(std::memory_order_relaxed); }
  // Whether CreateParticleEffectInstance made it: a shared pointer owns it,
  // which a release while its update is queued hands to the particle
  // system until the flush. Others update on the calling thread.
  bool SharedOwner() const { return sharedOwner_; }
  // Whether its update reads the wind sources around the entity's box:
  // kWindAffected, kept on the main thread's line.
  bool ReadsEntityBounds() const { return readsEntityBounds_; }

  Bounds GetWorldBounds(const Matrix4& transform) const;
  Bounds GetLocalBounds(const Matrix4& transform) const;

  // Emitter -1 sets every emitter; false for an index at or beyond the
  // count (and for -1 on the gets).
  bool SetParameter(int32_t emitor, int32_t code, const ParticleParameter& value);
  bool GetParameter(int32_t emitor, int32_t code, ParticleParameter& value) const;
  uint32_t GetParticleCount() const;
  void ResetPosition(const Vector3& position);

  void Serialize(SerializeOutputAdapter& out) const;
  // False (and every state left empty) for a record that does not fit the
  // states: a ring larger than a state's capacity, ring indices outside it,
  // or a short record.
  bool Deserialize(SerializeInputAdapter& in);

  const ParticleEffect& Effect() const { return *effect_; }
  const std::shared_ptr<ParticleEffect>& EffectPtr() const { return effect_; }
  uint32_t StateCount() const { return static_cast<uint32_t>(states_.size()); }
  ParticleEmitorState& State(uint32_t i) { return *states_[i]; }
  const ParticleEmitorState& State(uint32_t i) const { return *states_[i]; }

  uint32_t Flags() const { return flags_; }

  // The main thread's fields, which it reads and writes every frame as it
  // queues the update and at the flush; an update job writes none of them,
  // so they stay in the main thread's cache.
  Vector3 previousPosition;
  Vector3 extraVelocity;
  float velAffect = 0;
  // Non-zero: every emitter finished at the last update. A queued update
  // leaves it to the flush.
  std::atomic<uint32_t> result{0};
  bool initialized = false;

 private:
  friend std::shared_ptr<ParticleEffectInstance> CreateParticleEffectInstance(std::shared_ptr<ParticleEffect> effect,
                                                                              const Entity& entity);
  bool sharedOwner_ = false;
  bool readsEntityBounds_ = false;
  std::atomic<uint32_t> jobState_{kIdle};

 public:
  // What the update writes, and what it reads, from a cache line of its
  // own on: the main thread writing its fields does not take the line from
  // the thread stepping the instance.
  alignas(64) Bounds box;

 private:
  bool SetOn(ParticleEmitorState& state, int32_t code, const ParticleParameter& value);

  std::shared_ptr<ParticleEffect> effect_;
  std::vector<std::unique_ptr<ParticleEmitorState>> states_;
  uint32_t seed_;
  uint32_t flags_ = 0;
};

// The entity's visual object of a particle effect, and the script
// interface to it. When it goes while an update job of the instance is
// queued, the instance stays until the particle system's flush.
class ParticleEffectVisual final : public VisualObject, public ParticleEffectControl {
 public:
  explicit ParticleEffectVisual(std::shared_ptr<ParticleEffectInstance> instance)
      : instance_(std::move(instance)) {}
  ~ParticleEffectVisual() override;

  ParticleEffectInstance& Instance() const { return *instance_; }
  const std::shared_ptr<ParticleEffectInstance>& InstancePtr() const { return instance_; }

  // VisualObject.
  // Updates the instance by amount seconds; 1 when every emitter finished.
  int32_t Animate(float amount, int32_t flags, float (*moves)[3]) override;
  void SetOwner(Entity* owner) override { owner_ = owner; }
  Bounds LocalBounds() const override { return instance_->box; }
  Bounds WorldBounds(const Matrix4& transform) const override {
    return instance_->GetWorldBounds(transform);
  }
  uint32_t CameraMask() const override { return cameraMask_; }
  void SetCameraMask(uint32_t mask) override { cameraMask_ = mask; }
  bool TraceLine(MTrace&) override { return false; }
  ParticleEffectControl* AsParticleEffect() override { return this; }
  const char* ResourceName() const override { return instance_->Effect().ResourceName().c_str(); }

  // ParticleEffectControl: values as script floats; the vector codes do
  // not travel as one float and answer false.
  bool SetParam(int32_t emitter, int32_t param, float value) override;
  bool GetParam(int32_t emitter, int32_t param, float& value) const override;
  bool GetOriginalParam(int32_t emitter, int32_t param, float& value) const override;
  int32_t EmitterCount() const override;
  const char* EmitterName(int32_t index) const override;
  void ResetPosition(const float origin[3]) override {
    instance_->ResetPosition({origin[0], origin[1], origin[2]});
  }
  int32_t LiveParticleCount() const override {
    return static_cast<int32_t>(instance_->GetParticleCount());
  }

 private:
  std::shared_ptr<ParticleEffectInstance> instance_;
  Entity* owner_ = nullptr;
  uint32_t cameraMask_ = 0xFFFFFFFF;
};

// The visual resource of an effect: each entity's visual object is a new
// instance of it.
class ParticleEffectResource final : public VisualResource {
 public:
  explicit ParticleEffectResource(std::shared_ptr<ParticleEffect> effect) : effect_(std::move(effect)) {}
  std::unique_ptr<VisualObject> CreateVisualObject(Entity& entity, const char* options) override;
  const std::shared_ptr<ParticleEffect>& Effect() const { return effect_; }

 private:
  std::shared_ptr<ParticleEffect> effect_;
};

// Makes an entity's instance of the effect, wind-affected when an emitter
// has wind; its generators are seeded from the entity's id.
std::shared_ptr<ParticleEffectInstance> CreateParticleEffectInstance(std::shared_ptr<ParticleEffect> effect,
                                                                    const Entity& entity);

}  // namespace zrn
