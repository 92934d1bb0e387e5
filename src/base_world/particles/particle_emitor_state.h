#pragma once
// The running state of one emitter in one effect instance: the ring of its
// particles with their ages, the per-instance copies of the emitter's
// parameters, and the step that ages, moves and retires the particles and
// gives birth to new ones.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "src/base_world/bounds.h"
#include "src/base_world/wind.h"

namespace zrn {

class BaseWorld;
struct MTrace;
struct ParticleEmitor;

struct alignas(16) Particle {
  float position[3];
  // 1 / lifetime in seconds.
  float ageRate;
  float velocity[3];
  float angle;
  float gravity;
  float airResistance;
  float spin;
  // The effect-time sample position at birth x 0.999 / 31.
  float birthTime;
};
static_assert(sizeof(Particle) == 48);

// The fields of an emitter state's particles, the age last.
enum class ParticleField : uint32_t {
  kPositionX,
  kPositionY,
  kPositionZ,
  kAgeRate,
  kVelocityX,
  kVelocityY,
  kVelocityZ,
  kAngle,
  kGravity,
  kAirResistance,
  kSpin,
  kBirthTime,
  kAge,
};
inline constexpr uint32_t kParticleFieldCount = 13;
// The particles are kept in blocks of four slots, each block one field
// after another with the four slots' values side by side.
inline constexpr uint32_t kParticleBlockLanes = 4;
inline constexpr uint32_t kParticleBlockFloats = kParticleFieldCount * kParticleBlockLanes;

// One field of every slot of a state.
template <typename Value>
class ParticleFieldView {
 public:
  ParticleFieldView(Value* blocks, ParticleField field, size_t size)
      : blocks_(blocks), field_(static_cast<uint32_t>(field)), size_(size) {}
  Value& operator[](size_t slot) const {
    return blocks_[slot / kParticleBlockLanes * kParticleBlockFloats + field_ * kParticleBlockLanes +
                   slot % kParticleBlockLanes];
  }
  size_t size() const { return size_; }

 private:
  Value* blocks_;
  uint32_t field_;
  size_t size_;
};

// The random numbers of one emitter state. Each state has its own, so
// states simulated on different job threads never share one.
class ParticleRandom {
 public:
  explicit ParticleRandom(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  // The 15 bits of the next value.
  uint32_t NextBits() {
    value_ = value_ * 214013u + 2531011u;
    return (value_ >> 16) & 0x7FFF;
  }
  // In [0, 1].
  float Next() { return static_cast<float>(NextBits()) / 32767.0f; }
  // Four values in [-1, 1], one from each lane of the shape generator.
  void NextLanes(float out[4]);

 private:
  uint32_t value_ = 1;
  uint32_t lanes_[4] = {};
};

// A wind source the instance found over its bounds.
struct ParticleWindSource {
  float position[3] = {0, 0, 0};
  float radiusSq = 0;
  uint32_t index = 0;
};

// The wind a step reads: the global record, the world time its sources
// swing by, and the sources themselves.
struct ParticleWind {
  // The world's own wind. Only the main thread may read it so: the main
  // thread changes it while job threads run.
  static ParticleWind Of(const BaseWorld& world);

  WindRecord global;
  float time = 0;
  std::span<const WindSource> sources;
};

// A copy of the world's wind that keeps what it took while the world's own
// changes, for the job threads of one frame.
class ParticleWindCopy {
 public:
  ParticleWindCopy() = default;
  ParticleWindCopy(const ParticleWindCopy&) = delete;
  ParticleWindCopy& operator=(const ParticleWindCopy&) = delete;

  const ParticleWind& Take(const BaseWorld& world);
  const ParticleWind& Wind() const { return wind_; }

 private:
  std::array<WindSource, WorldWind::kMaxSources> sources_{};
  ParticleWind wind_;
};

// What one step of an emitter reads besides its emitter.
struct ParticleStepInput {
  // Null: no collisions.
  BaseWorld* world = nullptr;
  // Null: no global wind and no wind sources.
  const ParticleWind* wind = nullptr;
  // The entity's world transform.
  Matrix4 transform = kIdentityMatrix4;
  float dt = 0;
  // Bit 0 restarts a finished emitter that does not repeat.
  uint32_t updateFlags = 0;
  std::span<const ParticleWindSource> windSources;
  // Added to every newborn particle's velocity.
  Vector3 addedVelocity;
  // The entity's position at the instance's previous update.
  Vector3 previousPosition;
  MTrace* trace = nullptr;
  void* collisionContext = nullptr;
};

namespace ParticleUpdate {
inline constexpr uint32_t kRestart = 0x1;
inline constexpr uint32_t kResetPosition = 0x2;
inline constexpr uint32_t kOnCallingThread = 0x4;
}  // namespace ParticleUpdate

class ParticleEmitorState {
 public:
  // The memory counter's share of a state of capacity n: n x 52 + 160.
  static int64_t CountedBytes(int32_t capacity) { return int64_t{capacity} * 52 + 160; }

  // Capacity below 1 is taken as 1.
  explicit ParticleEmitorState(int32_t capacity);
  ~ParticleEmitorState();
  ParticleEmitorState(const ParticleEmitorState&) = delete;
  ParticleEmitorState& operator=(const ParticleEmitorState&) = delete;

  // Empties the ring and copies every parameter from the emitter.
  void Init(const ParticleEmitor& emitor);
  // Every slot dead, the ring empty.
  void ClearParticles();

  // One step; true when the emitter has finished (it does not repeat, its
  // time is over and no particle lives). Widens bounds by the particles.
  bool Simulate(const ParticleEmitor& emitor, const ParticleStepInput& input, Bounds& bounds);

  int32_t Capacity() const { return capacity_; }
  // The particles are kept in blocks of four slots, a field's four values
  // side by side, so the step loads and stores four neighbours of a field
  // at once from one place; these copy one particle's fields out and in.
  Particle GetParticle(uint32_t slot) const;
  void SetParticle(uint32_t slot, const Particle& particle);
  // One field of every slot.
  ParticleFieldView<float> Field(ParticleField field) {
    return {blocks_.get(), field, static_cast<size_t>(capacity_)};
  }
  ParticleFieldView<const float> Field(ParticleField field) const {
    return {blocks_.get(), field, static_cast<size_t>(capacity_)};
  }
  // -1 marks a dead slot.
  ParticleFieldView<float> Ages() { return Field(ParticleField::kAge); }
  ParticleFieldView<const float> Ages() const { return Field(ParticleField::kAge); }

  ParticleRandom& Random() { return random_; }

  uint32_t alive = 0;
  // Ring size in use, at most the capacity.
  int32_t maxNum = 0;
  // Next slot written; tail == head means empty.
  uint32_t head = 0;
  uint32_t tail = 0;
  float birthAccumulator = 0;
  float time = 0;
  int32_t paramsSlot = 0;
  float velocity = 0;
  float velocityRnd = 0;
  Vector3 offset;
  // Degrees.
  Vector3 angles;
  // Radians: the first full, the second and third halved.
  Vector3 coneAngle;
  float gravity = 0;
  float gravityRnd = 0;
  float size = 0;
  float stretch = 0;
  float lifeTime = 0;
  float lifeTimeRnd = 0;
  float birthRate = 0;
  float birthRateRnd = 0;
  float birthRateVel = 0;
  // Radians per second.
  float rotMultiplier = 0;
  float airResistance = 0;
  float airResistanceRnd = 0;
  float effectTime = 0;
  float spring = 0;
  uint32_t flags = 0;

 private:
  struct Frame;
  struct GroupBox;
  struct BlockStep;
  void UpdateParticles(const ParticleEmitor& emitor, const ParticleStepInput& input,
                       const Frame& frame, Bounds& bounds);
  // The walk of the ring a block at a time, for steps that treat every
  // particle alike; true when any particle moved.
  bool StepBlocks(const ParticleEmitor& emitor, const Frame& frame, const BlockStep& step, bool windy,
                  uint32_t first, uint32_t& live, GroupBox& box);
  // One run [lo, hi) of the ring's slots, a block at a time.
  template <bool kWind, bool kSpring, bool kAir, bool kSpin>
  static bool StepRun(const ParticleEmitor& emitor, const BlockStep& step, float* blocks, uint32_t lo, uint32_t hi,
                      uint32_t& live, GroupBox& box);
  // The walk a particle at a time, in groups of four slots wherever they
  // lie, for steps that trace or ask the wind for each particle.
  bool StepGathered(const ParticleEmitor& emitor, const ParticleStepInput& input, const Frame& frame,
                    uint32_t first, uint32_t& live, GroupBox& box);
  void UpdateGroup(const ParticleEmitor& emitor, const ParticleStepInput& input,
                   const Frame& frame, const uint32_t* slots, float* ages, uint32_t count, GroupBox& box);
  void Spawn(const ParticleEmitor& emitor, const ParticleStepInput& input, const Frame& frame,
             uint32_t count, float w0, float w);

  float& Slot(ParticleField field, uint32_t slot) const {
    return blocks_[slot / kParticleBlockLanes * kParticleBlockFloats +
                   static_cast<uint32_t>(field) * kParticleBlockLanes + slot % kParticleBlockLanes];
  }

  int32_t capacity_;
  // The capacity rounded up to whole blocks.
  uint32_t blockCount_;
  std::unique_ptr<float[]> blocks_;
  ParticleRandom random_;
};

}  // namespace zrn
