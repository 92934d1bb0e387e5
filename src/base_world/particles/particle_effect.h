#pragma once
// A particle effect resource: the emitters of a .ptc file built into the
// records the simulation reads, with values in its units, curves as
// sample tables and parameter rows, and materials resolved.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/base_world/bounds.h"
#include "src/base_world/particles/particle_classes.h"
#include "src/base_world/particles/particle_curves.h"
#include "src/base_world/particles/particle_emitor_state.h"
#include "src/base_world/particles/particle_seams.h"

namespace zrn {

class BaseWorld;
class CInputStream;
class Entity;
class ParticleEffectInstance;
class ParticleSystem;
struct ParticleWind;

// Emitter flags.
enum ParticleEmitorFlag : uint32_t {
  kEmitorRandomFrame = 0x1,
  kEmitorLifetimeByAnim = 0x2,
  kEmitorAnimOnce = 0x4,
  kEmitorRandomRot = 0x8,
  kEmitorRepeat = 0x10,
  kEmitorRandomAngle = 0x20,
  kEmitorCollide = 0x40,
  kEmitorSort = 0x80,
  kEmitorAnimated = 0x100,
  kEmitorVelAngle = 0x800,
  kEmitorWind = 0x1000,
  kEmitorStreak = 0x2000,
  kEmitorPointSprites = 0x4000,
  kEmitorNoAir = 0x8000,
  kEmitorHasOffset = 0x10000,
  kEmitorHasAngles = 0x20000,
  kEmitorNoRotation = 0x40000,
  kEmitorNoSpin = 0x80000,
  kEmitorNoSpinCurve = 0x100000,
};

using ParticleVector = std::array<float, 3>;

// One emitter of a built effect.
struct ParticleEmitor {
  ParticleEmitor() = default;
  ParticleEmitor(const ParticleEmitor&) = delete;
  ParticleEmitor& operator=(const ParticleEmitor&) = delete;
  // The slot goes back to the pages and the material's use ends.
  ~ParticleEmitor();

  // Unit conversions and the flags derived from the values.
  void Finalize();
  // Writes the three parameter rows; the first write takes a slot.
  void UploadParams(std::span<const uint8_t, 3 * 1024> block);
  void ReleaseParams();

  // A state of this emitter's capacity, from the free list when one is
  // there; with init it starts empty with this emitter's parameters.
  std::unique_ptr<ParticleEmitorState> AcquireState(bool init);
  // Back onto the free list, for the next instance.
  void ReleaseState(std::unique_ptr<ParticleEmitorState> state);
  size_t FreeStateCount() const { return freeStates_.size(); }

  uint16_t paramsSlot = 0xFFFF;
  float paramsV = 0;
  int32_t shapeType = kShapePoint;
  ParticleVector shapeSize{};
  float velocity = 0;
  ParticleVector offset{};
  float velocityRnd = 0;
  ParticleVector angles{};
  float gravity = 0;
  ParticleVector coneAngle{};
  float gravityRnd = 0;
  float size = 0;
  float stretch = 0;
  float lifeTime = 0;
  float lifeTimeRnd = 0;
  int32_t maxNum = 0;
  float birthRate = 0;
  float birthRateRnd = 0;
  float birthRateVel = 0;
  float restitution = 0;
  float lifetimeShortening = 0;
  uint32_t flags = 0;
  float effectTime = 0;
  float spring = 0;
  int32_t lod = 0;
  int32_t frameCount = 0;
  float animFps = 0;
  float rotMultiplier = 0;
  float airResistance = 0;
  float airResistanceRnd = 0;
  uint32_t renderKey = 0;
  std::shared_ptr<ParticleMaterial> material;
  std::string name;
  std::unique_ptr<CurveTable> rotSpeedTable;
  std::unique_ptr<CurveTable> rotSpeedMastTable;
  std::unique_ptr<CurveTable> birthMastTable;
  float rotSpeedConst = 1;
  float rotSpeedMastConst = 1;
  float birthMastConst = 1;

  // The pages the slot lives in; null without a slot.
  ParticleSystem* system = nullptr;

 private:
  std::vector<std::unique_ptr<ParticleEmitorState>> freeStates_;
};

// What GetOriginalParameter reads: a number, a vector or an integer.
struct ParticleParameter {
  enum Kind { kNone, kNumber, kVector, kInteger };
  Kind kind = kNone;
  float number = 0;
  ParticleVector vector{};
  int32_t integer = 0;
};

class ParticleEffect {
 public:
  // More emitters than this are not built.
  static constexpr uint32_t kMaxEmitors = 1024;

  // name: the resource name, used in messages and by the loader.
  ParticleEffect(ParticleSystem& system, std::string name);
  ~ParticleEffect();
  ParticleEffect(const ParticleEffect&) = delete;
  ParticleEffect& operator=(const ParticleEffect&) = delete;

  // Fills the effect from an "EffectDef" container; false without a class
  // of that kind and when a material is not found (the effect is built all
  // the same).
  bool Build(const BaseContainer& source);
  void Reset();
  void Unload();
  // Reads a .ptc stream and builds the effect at once.
  bool LoadFromStream(CInputStream& stream);

  // emitters x 240 bytes, and 128 for every sample table.
  uint64_t GetMemorySize() const;
  // False when the emitter index is out of range; codes without a value
  // leave the parameter untouched.
  bool GetOriginalParameter(uint32_t emitor, int32_t code, ParticleParameter& value) const;
  // Writes up to capacity names (none for a null array); answers the count.
  uint32_t GetEmitorNames(const char** names, uint32_t capacity) const;

  // The frame's update of an instance: returns its latest result (true:
  // every emitter finished). Runs at once in the editor, with
  // ParticleUpdate::kOnCallingThread, for an effect with a colliding
  // emitter or an instance not shared; otherwise queues one job (none
  // while one is queued) that the particle system's flush joins.
  bool UpdateAnim(Entity& entity, ParticleEffectInstance& instance, float dt, uint32_t flags);
  // Simulates every emitter of the instance and refreshes its box; true
  // when every emitter finished. The world traces collisions; without a
  // wind the particles feel none.
  bool UpdateInstance(BaseWorld* world, const ParticleWind* wind, Entity& entity,
                      ParticleEffectInstance& instance, float dt,
                      uint32_t flags, const Matrix4& transform, const Bounds& entityBounds,
                      const Vector3& addedVelocity);
  // UpdateInstance from the given previous position of the entity, which
  // it leaves as it was: an update job's, whose main thread keeps the
  // instance's.
  bool StepInstance(BaseWorld* world, const ParticleWind* wind, Entity& entity, ParticleEffectInstance& instance,
                    float dt, uint32_t flags, const Matrix4& transform, const Bounds& entityBounds,
                    const Vector3& addedVelocity, const Vector3& previousPosition);
  // Recomputes the emitters' render keys when the stamp changed.
  void RefreshRenderKeys(uint32_t stamp);

  const std::string& ResourceName() const { return name_; }
  uint32_t EmitorCount() const { return emitorCount_; }
  const ParticleEmitor& Emitor(uint32_t index) const { return emitors_[index]; }
  // The emitter's free list of states changes as instances come and go.
  ParticleEmitor& Emitor(uint32_t index) { return emitors_[index]; }
  uint32_t Flags() const { return flags_; }
  float VelAffect() const { return velAffect_; }
  const Bounds& LocalBounds() const { return bounds_; }
  float BoundingRadius() const { return boundingRadius_; }
  float LodReferenceSize() const { return lodReferenceSize_; }
  int32_t LevelCount() const { return levelCount_; }
  int32_t RenderFrame() const { return renderFrame_; }
  ParticleSystem& System() const { return *system_; }

 private:
  ParticleSystem* system_;
  std::string name_;
  std::unique_ptr<ParticleEmitor[]> emitors_;
  uint32_t emitorCount_ = 0;
  uint32_t flags_ = 0;
  float velAffect_ = 0;
  int32_t renderFrame_ = -1;
  int32_t levelCount_ = 1;
  Bounds bounds_;
  float boundingRadius_ = 8;
  float lodReferenceSize_ = 8;
  // What this effect added to the particle memory counter.
  int64_t countedBytes_ = 0;
};

// The loader job: DoLoad reads the effect's file (on the loader thread),
// Finish builds it (on the main thread).
class LoadParticleEffectResource {
 public:
  explicit LoadParticleEffectResource(std::shared_ptr<ParticleEffect> effect)
      : effect_(std::move(effect)) {}

  const char* GetClassName() const { return "LoadParticleEffectResource"; }
  // True when the file opened and a container came back.
  bool DoLoad();
  bool Finish();
  uint32_t DataSize() const { return 0; }

 private:
  std::shared_ptr<ParticleEffect> effect_;
  ContainerPtr container_;
};

}  // namespace zrn
