/*
 * Runs one particle emitter's step on the CPU: it ages and moves the living particles, advances
 * the effect's clock, then gives birth to new particles. Particles sit in a ring from tail up to
 * head, stored in blocks of four slots with each field's four values side by side, so a block can
 * be stepped in registers. Simulate derives a Frame, hands it to UpdateParticles and then to
 * Spawn. UpdateParticles takes whole blocks when the step is uniform, and otherwise gathers
 * survivors into groups for traces and local wind. A negative age marks a dead slot, and both
 * paths must keep to that and to the alive count.
 */
#include "src/base_world/particles/particle_emitor_state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/math/matrix3.h"
#include "core/memory/out_of_memory.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity_queries.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/wind.h"

namespace zrn {

namespace particle_emitor_state {

constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = -9.81f;
// Caps the wind strength after Simulate has scaled it, not the strength as the world gives it.
constexpr float kMaxWind = 80.0f;
// Steps shorter than about 0.0056 m are not traced.
constexpr float kTracedStepSq = 3.125e-5f;
// The wind query of the particles: the source's vertical part kept, no
// phase from the position, three dimensions.
constexpr uint32_t kWindQueryFlags =
    WindFlags::kKeepVertical | WindFlags::kNoPositionPhase | WindFlags::kUse3D;
// Fixed non-zero seeds of the shape generator's lanes.
constexpr uint32_t kLaneSeeds[4] = {0x2F6B8A31u, 0x7C1D5E93u, 0x4A93C2D7u, 0x1B57F06Du};

using F4 = float __attribute__((vector_size(16)));
// The result of comparing two F4: all bits of a lane set where it holds.
using I4 = int32_t __attribute__((vector_size(16)));

inline F4 Splat(float v) { return F4{v, v, v, v}; }

// One bit for each lane where the comparison held.
inline uint32_t LaneBits(const I4& holds) {
#if defined(__SSE__)
  // The sign bits of the four lanes are gathered; a lane that holds has all bits set, so its sign
  // bit is 1.
  return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<const __m128&>(holds)));
#else
  // A lane is 0 or -1, so masking it with its own bit yields that bit or nothing: {-1, 0, -1, 0}
  // gives 1 | 4 = 5.
  return static_cast<uint32_t>((holds[0] & 1) | (holds[1] & 2) | (holds[2] & 4) | (holds[3] & 8));
#endif
}
// All bits of the lanes whose bit is set.
inline I4 LaneMask(uint32_t bits) {
  const int32_t b = static_cast<int32_t>(bits);
  // Every lane gets the same bits and tests its own one. For bits 5 (0101) the AND gives {1, 0, 4,
  // 0}, so lanes 0 and 2 become all ones.
  return (I4{1, 2, 4, 8} & I4{b, b, b, b}) != I4{0, 0, 0, 0};
}
inline F4 Select(const I4& mask, const F4& yes, const F4& no) { return mask ? yes : no; }
// The lanes set in four bits (a table: the baseline instruction set counts
// bits only by a call).
inline uint32_t LaneCount(uint32_t bits) {
  constexpr uint8_t kCounts[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  return kCounts[bits & 0xF];
}

// A field's four slots in a block.
inline F4 LoadField(const float* block, ParticleField field) {
  F4 v;
  // Copied rather than read through a cast pointer, so the block's alignment and the aliasing
  // rules do not matter.
  std::memcpy(&v, block + static_cast<uint32_t>(field) * kParticleBlockLanes, sizeof v);
  return v;
}
inline void StoreField(float* block, ParticleField field, const F4& v) {
  std::memcpy(block + static_cast<uint32_t>(field) * kParticleBlockLanes, &v, sizeof v);
}

inline Vector3 Axis(const Matrix4& transform, int i) { return transform.orientation.Column(i); }

// A master curve: its table at the sample position, or its constant.
inline float Master(const CurveTable* table, float constant, float position) {
  return table != nullptr ? ReadCurveTable(*table, position) : constant;
}

}  // namespace particle_emitor_state

namespace pes = particle_emitor_state;

// ---- ParticleRandom ---------------------------------------------------------

void ParticleRandom::Seed(uint32_t seed) {
  value_ = seed;
  // The seed is spread over the bits and mixed into four different constants, so the lanes start
  // apart from each other. A seed of 0 leaves the constants as they are.
  for (int i = 0; i < 4; ++i) lanes_[i] = pes::kLaneSeeds[i] ^ (seed * 0x9E3779B9u);
}

// Steps four independent linear congruential generators, one per lane, and maps 15 of their upper
// bits to [-1, 1]: 0 gives -1 and 32767 gives exactly 1. The arithmetic is unsigned, so its
// wrapping is well defined.
void ParticleRandom::NextLanes(float out[4]) {
  for (int i = 0; i < 4; ++i) {
    lanes_[i] = lanes_[i] * 214013u + 2531011u;
    out[i] = 2.0f * static_cast<float>((lanes_[i] >> 16) & 0x7FFF) / 32767.0f - 1.0f;
  }
}

// ---- ParticleWind ---------------------------------------------------------------

ParticleWind ParticleWind::Of(const BaseWorld& world) {
  return {world.GetWind(), world.Time(), world.Wind().Sources()};
}

// Copies the world's sources into this object's own storage, so a step can read them while the
// world's list changes. The returned wind points into sources_: it holds until the next Take and
// no longer than this object lives. Sources beyond the storage's size are dropped.
const ParticleWind& ParticleWindCopy::Take(const BaseWorld& world) {
  const ParticleWind live = ParticleWind::Of(world);
  const size_t count = std::min(live.sources.size(), sources_.size());
  std::copy_n(live.sources.begin(), count, sources_.begin());
  wind_ = {live.global, live.time, {sources_.data(), count}};
  return wind_;
}

// ---- ParticleEmitorState ------------------------------------------------------

// What the step derives once from the transform and the state.
struct ParticleEmitorState::Frame {
  Vector3 origin;
  // The emitter's basis in world space, turned by its angles if it has any. Births use all three
  // axes, the spring only the third.
  Vector3 axes[3];
  // Wind: the sources near the origin, the global direction (horizontal)
  // and its scaled strength.
  uint32_t windMask = 0;
  WindRecord wind;
  Vector3 windDirection;
  // The share of the way to its target that the spring moves a particle in one step, from 0 to 1.
  // At 0 both update paths leave the spring out.
  float springK = 0;
  float springD0 = 0;
};

// Takes storage for the largest ring this state may use, rounded up to whole blocks: a capacity of
// 10 needs (10 + 3) / 4 = 3 blocks, or 12 slots. ClearParticles must run here, because freshly
// zeroed storage would read as particles of age 0, which count as living.
ParticleEmitorState::ParticleEmitorState(int32_t capacity)
    : capacity_(std::max(capacity, 1)),
      blockCount_((static_cast<uint32_t>(capacity_) + kParticleBlockLanes - 1) / kParticleBlockLanes),
      blocks_(std::make_unique<float[]>(static_cast<size_t>(blockCount_) * kParticleBlockFloats)) {
  maxNum = capacity_;
  ClearParticles();
  AddMemoryStatistic(MemoryStatistic::Particles, CountedBytes(capacity_));
}

ParticleEmitorState::~ParticleEmitorState() {
  // Takes back exactly what the constructor added, which relies on capacity_ staying the same for
  // the object's life.
  AddMemoryStatistic(MemoryStatistic::Particles, -CountedBytes(capacity_));
}

// Empties the ring and marks each slot dead. The age must stay the last field of a block: the last
// four floats get -1 and all before them 0. Head equal to tail means an empty ring.
void ParticleEmitorState::ClearParticles() {
  for (uint32_t b = 0; b < blockCount_; ++b) {
    float* const block = blocks_.get() + static_cast<size_t>(b) * kParticleBlockFloats;
    std::fill_n(block, kParticleBlockFloats - kParticleBlockLanes, 0.0f);
    std::fill_n(block + kParticleBlockFloats - kParticleBlockLanes, kParticleBlockLanes, -1.0f);
  }
  alive = 0;
  head = 0;
  tail = 0;
}

// Collects a slot's fields into a Particle. The struct must consist of the fields in their storage
// order without the age, which is the last field and has no place in it.
Particle ParticleEmitorState::GetParticle(uint32_t slot) const {
  float values[kParticleFieldCount - 1];
  for (uint32_t f = 0; f < kParticleFieldCount - 1; ++f) values[f] = Slot(ParticleField{f}, slot);
  Particle p;
  std::memcpy(&p, values, sizeof p);
  return p;
}

// The reverse of GetParticle. The slot's age is left alone, so a caller that brings a particle to
// life has to set it as well.
void ParticleEmitorState::SetParticle(uint32_t slot, const Particle& particle) {
  float values[kParticleFieldCount - 1];
  std::memcpy(values, &particle, sizeof values);
  for (uint32_t f = 0; f < kParticleFieldCount - 1; ++f) Slot(ParticleField{f}, slot) = values[f];
}

// Starts the state over with the emitter's values. They are copied into the state, and most of the
// step reads these copies, so one state can be changed without touching the shared emitter. The
// random generator is not reseeded and runs on.
void ParticleEmitorState::Init(const ParticleEmitor& e) {
  ClearParticles();
  birthAccumulator = 0;
  time = 0;
  // The ring wraps at maxNum, so it must not exceed the storage. A ring of n slots holds at most n
  // - 1 living particles, so a maxNum of 1 gives birth to none.
  maxNum = std::clamp(e.maxNum, 1, capacity_);
  paramsSlot = e.paramsSlot;
  velocity = e.velocity;
  velocityRnd = e.velocityRnd;
  offset = {e.offset[0], e.offset[1], e.offset[2]};
  angles = {e.angles[0], e.angles[1], e.angles[2]};
  coneAngle = {e.coneAngle[0], e.coneAngle[1], e.coneAngle[2]};
  gravity = e.gravity;
  gravityRnd = e.gravityRnd;
  size = e.size;
  stretch = e.stretch;
  lifeTime = e.lifeTime;
  lifeTimeRnd = e.lifeTimeRnd;
  birthRate = e.birthRate;
  birthRateRnd = e.birthRateRnd;
  birthRateVel = e.birthRateVel;
  rotMultiplier = e.rotMultiplier;
  airResistance = e.airResistance;
  airResistanceRnd = e.airResistanceRnd;
  effectTime = e.effectTime;
  spring = e.spring;
  flags = e.flags;
}

// Advances the emitter by input.dt and widens bounds by the particles that moved. Existing
// particles move before new ones are born, so a newborn is first moved, and first counted in
// bounds, in the next step. Returns true only once the effect's time has run out without a repeat
// or restart and no particle is alive.
bool ParticleEmitorState::Simulate(const ParticleEmitor& emitor, const ParticleStepInput& input,
                                   Bounds& bounds) {
  const Matrix4& t = input.transform;
  const float dt = input.dt;
  Frame frame;

  // Origin and basis.
  const Vector3 offsetInWorld =
      pes::Axis(t, 0) * offset.x + pes::Axis(t, 1) * offset.y + pes::Axis(t, 2) * offset.z;
  frame.origin = (flags & kEmitorHasOffset) != 0 ? offsetInWorld + t.position : t.position;
  if ((flags & kEmitorHasAngles) != 0) {
    Matrix3 r;
    // The emitter's angles are in degrees, and the rotation takes radians.
    const float toRadians = pes::kPi / 180.0f;
    r.SetFromYawPitchRoll(angles.x * toRadians, angles.y * toRadians, angles.z * toRadians);
    // The angles turn the basis within the transform's own frame. The offset above uses the
    // unturned axes, so changing the angles does not move the origin.
    for (int i = 0; i < 3; ++i) frame.axes[i] = t.orientation * r.Column(i);
  } else {
    for (int i = 0; i < 3; ++i) frame.axes[i] = pes::Axis(t, i);
  }

  // Wind near the origin, and the global wind scaled.
  if ((flags & kEmitorWind) != 0 && input.wind != nullptr) {
    for (const ParticleWindSource& source : input.windSources) {
      const Vector3 d = frame.origin - Vector3{source.position[0], source.position[1], source.position[2]};
      // The mask's bit is the source's own index, not its place in this list. Indices from 32 on
      // are left out, because shifting a 32-bit value that far is undefined.
      if (source.radiusSq > d.SquaredSize() && source.index < 32) frame.windMask |= 1u << source.index;
    }
    // A copy, so that the scaling stays within this emitter's step and the shared wind keeps its
    // strength.
    frame.wind = input.wind->global;
    frame.wind.strength *= 0.1f;
    // The wind's plane is (x, z) of the particles' frame.
    frame.windDirection = {frame.wind.cos, 0, frame.wind.sin};
  }

  if (spring != 0) {
    // A spring of 0.5 with a dt of 0.25 gives 0.5 / 1.25 = 0.4. The clamp keeps a stiff spring
    // from overshooting its target.
    frame.springK = std::clamp(spring / (dt + 1), 0.0f, 1.0f);
    frame.springD0 = frame.origin.Dot(frame.axes[2]);
  }

  if (head != tail) UpdateParticles(emitor, input, frame, bounds);

  // Effect time.
  const float oldTime = time;
  float next = time + dt;
  // Written as a negation so that a time that is not a number counts as the end of the effect too.
  if (!(next < effectTime)) {
    if ((flags & kEmitorRepeat) != 0) {
      // fmod rather than repeated subtraction: a long step over a short
      // effect (or a script's tiny effect time) must not loop for ever.
      next = effectTime > 0 && std::isfinite(effectTime) ? std::fmod(next, effectTime) : 0.0f;
      if (!(next >= 0 && next < effectTime)) next = 0;
    } else if ((input.updateFlags & ParticleUpdate::kRestart) != 0) {
      next = 0;
    } else {
      // The clock parks at the end and births stop, while later calls keep moving the remaining
      // particles until none is alive.
      time = effectTime;
      return alive == 0;
    }
  }
  time = next;

  // The birth window on the master curves.
  const float scale = effectTime > 0 ? 31.0f / effectTime : 0.0f;
  const float w = next * scale;
  // After the clock has wrapped or restarted, the window begins at the curve's start instead of
  // running backwards.
  const float w0 = oldTime > next ? 0.0f : oldTime * scale;

  // While no birth is due the time is kept, so slow rates still give particles: at a steady rate
  // of 4 and a dt of 0.1 the product goes 0.4, 0.8, 1.2, and the third step gives birth to one.
  birthAccumulator += dt;
  float rate = random_.Next() * birthRateRnd + birthRate;
  // Adds births for the distance travelled since the last step. The test of dt guards the division
  // below.
  if (birthRateVel != 0 && dt > 0) {
    // An emitter whose own rate is 0 has no ratio to scale by.
    const float ratio = emitor.birthRate != 0 ? birthRate / emitor.birthRate : 1.0f;
    const float distance = (t.position - input.previousPosition).Size();
    rate += ratio * (distance / dt) * birthRateVel;
  }
  const float master = pes::Master(emitor.birthMastTable.get(), emitor.birthMastConst, w);
  // With a rate of 20, a master value of 0.5 and 0.25 in the accumulator this is floor(2.5) = 2.
  const double wanted = std::floor(static_cast<double>(rate) * master * birthAccumulator);
  // A count that is not a number, or beyond what a 32-bit count holds (a
  // script's rate), is bounded before it becomes an integer.
  const uint32_t count = wanted >= 1 ? static_cast<uint32_t>(std::min(wanted, 4.0e9)) : 0;
  birthAccumulator -= rate * static_cast<float>(count);
  // The negated test also catches a value that is not a number, which would otherwise stay in the
  // accumulator for good.
  if (!(birthAccumulator >= 0)) birthAccumulator = 0;
  if (count == 0) return false;
  Spawn(emitor, input, frame, count, w0, w);
  return false;
}

// The extremes of the groups' positions per lane, reduced once the ring is
// walked.
struct ParticleEmitorState::GroupBox {
  // Starts inside out, so the first ordinary position in a lane replaces both extremes. If nothing
  // moved the box remains so and must not reach the bounds; the update methods report that by
  // returning false.
  pes::F4 mins[3] = {pes::Splat(FLT_MAX), pes::Splat(FLT_MAX), pes::Splat(FLT_MAX)};
  pes::F4 maxs[3] = {pes::Splat(-FLT_MAX), pes::Splat(-FLT_MAX), pes::Splat(-FLT_MAX)};
};

// What a step without traces or wind sources adds to every particle alike,
// taken once per emitter.
struct ParticleEmitorState::BlockStep {
  pes::F4 dt;
  // Gravity already multiplied by dt, so a particle only has to scale it by its own gravity
  // factor.
  pes::F4 gravity;
  // The global wind's push (zero without wind).
  pes::F4 wind[3];
  pes::F4 springK;
  pes::F4 springD0;
  pes::F4 origin[3];
  Vector3 springAxis;
  bool spinCurve = false;
};

// The options are template arguments, so that the loop over the blocks
// tests none of them.
template <bool kWind, bool kSpring, bool kAir, bool kSpin>
bool ParticleEmitorState::StepRun(const ParticleEmitor& emitor, const BlockStep& step, float* blocks, uint32_t lo,
                                  uint32_t hi, uint32_t& live, GroupBox& groupBox) {
  using pes::F4;
  using pes::I4;
  using pes::LoadField;
  using pes::Splat;
  using pes::StoreField;
  // The angle is set and read only in the variants with kSpin.
  struct Moved {
    F4 px, py, pz, vx, vy, vz, angle;
  };
  // The new values of the block's four slots at their new ages.
  const auto advance = [&](const float* block, const F4& aged, uint32_t lanes) {
    // Forces change the velocity first, the new velocity moves the position, then the spring
    // pulls, and damping comes last, so it is felt from the next step on. UpdateGroup keeps the
    // same order; changing one alone would make particles move differently depending on the path
    // taken.
    Moved m;
    m.vx = LoadField(block, ParticleField::kVelocityX);
    m.vy = LoadField(block, ParticleField::kVelocityY);
    m.vz = LoadField(block, ParticleField::kVelocityZ);
    if constexpr (kWind) {
      m.vx += step.wind[0];
      m.vy += step.wind[1];
      m.vz += step.wind[2];
    }
    m.vy += LoadField(block, ParticleField::kGravity) * step.gravity;
    m.px = LoadField(block, ParticleField::kPositionX) + m.vx * step.dt;
    m.py = LoadField(block, ParticleField::kPositionY) + m.vy * step.dt;
    m.pz = LoadField(block, ParticleField::kPositionZ) + m.vz * step.dt;
    if constexpr (kSpring) {
      const Vector3& a2 = step.springAxis;
      const F4 s = step.springD0 - (m.px * a2.x + m.py * a2.y + m.pz * a2.z);
      m.px += step.springK * (step.origin[0] + s * a2.x - m.px);
      m.py += step.springK * (step.origin[1] + s * a2.y - m.py);
      m.pz += step.springK * (step.origin[2] + s * a2.z - m.pz);
    }
    if constexpr (kAir) {
      // For a resistance of 2 and a dt of 0.5 this is 1 / (1 + 1) = 0.5. With a resistance of 0 or
      // more it stays between 0 and 1, so even a long step cannot reverse the velocity.
      const F4 damping = Splat(1) / (Splat(1) + LoadField(block, ParticleField::kAirResistance) * step.dt);
      m.vx *= damping;
      m.vy *= damping;
      m.vz *= damping;
    }
    if constexpr (kSpin) {
      F4 turn = LoadField(block, ParticleField::kSpin) * step.dt;
      // The table is read lane by lane, and only for lanes that live on: the others may have an
      // age below 0 or above 1, which lies outside the curve.
      if (step.spinCurve) {
        // At age 1 the table's last sample holds.
        for (uint32_t lane = 0; lane < kParticleBlockLanes; ++lane) {
          if ((lanes >> lane & 1) != 0)
            turn[lane] *= pes::Master(emitor.rotSpeedTable.get(), emitor.rotSpeedConst, aged[lane] * 31.0f);
        }
      }
      m.angle = LoadField(block, ParticleField::kAngle) + turn;
    }
    return m;
  };
  // In locals, so that the extremes stay in registers.
  GroupBox box = groupBox;
  uint32_t died = 0;
  bool any = false;
  // Rounded down to a block's start, since a run may begin in the middle of one: lo = 6 starts at
  // slot 4, in block 1.
  uint32_t start = lo - lo % kParticleBlockLanes;
  float* block = blocks + start / kParticleBlockLanes * kParticleBlockFloats;
  for (; start < hi; start += kParticleBlockLanes, block += kParticleBlockFloats) {
    // Only the block's slots in the run [lo, hi) are stepped.
    uint32_t inRun = 0xF;
    // For lo = 6 and start = 4 the mask becomes 1100, that is slots 6 and 7. The next line trims
    // the other end: hi = 10 with start = 8 leaves 0011, slots 8 and 9.
    if (start < lo) inRun &= 0xFu << (lo - start);
    if (start + kParticleBlockLanes > hi) inRun &= 0xFu >> (start + kParticleBlockLanes - hi);
    const F4 age = LoadField(block, ParticleField::kAge);
    const F4 aged = age + step.dt * LoadField(block, ParticleField::kAgeRate);
    // Dead slots have a negative age and drop out here. An age that is not a number fails the
    // comparisons too, so such a particle does not live on.
    const uint32_t lived = pes::LaneBits(age >= Splat(0)) & inRun;
    const uint32_t lives = pes::LaneBits(aged <= Splat(1)) & lived;
    // Marked as the usual way: the compiler then keeps the extremes in
    // registers for the whole walk instead of in memory (about 10% of the
    // step's time).
    if (lives == 0xF) [[likely]] {
      // All four slots live on, so the results are stored whole, without masks or reading back old
      // values.
      const Moved m = advance(block, aged, lives);
      // A position that is not a number never replaces an extreme.
      box.mins[0] = m.px < box.mins[0] ? m.px : box.mins[0];
      box.mins[1] = m.py < box.mins[1] ? m.py : box.mins[1];
      box.mins[2] = m.pz < box.mins[2] ? m.pz : box.mins[2];
      box.maxs[0] = m.px > box.maxs[0] ? m.px : box.maxs[0];
      box.maxs[1] = m.py > box.maxs[1] ? m.py : box.maxs[1];
      box.maxs[2] = m.pz > box.maxs[2] ? m.pz : box.maxs[2];
      if constexpr (kSpin) StoreField(block, ParticleField::kAngle, m.angle);
      StoreField(block, ParticleField::kPositionX, m.px);
      StoreField(block, ParticleField::kPositionY, m.py);
      StoreField(block, ParticleField::kPositionZ, m.pz);
      StoreField(block, ParticleField::kVelocityX, m.vx);
      StoreField(block, ParticleField::kVelocityY, m.vy);
      StoreField(block, ParticleField::kVelocityZ, m.vz);
      StoreField(block, ParticleField::kAge, aged);
      any = true;
      continue;
    }
    if (lived == 0) continue;

    // Slots that are dead, outside the run or die now keep every value but
    // a dying one's age, and widen nothing.
    const uint32_t dying = lived & ~lives;
    died += pes::LaneCount(dying);
    // This writes the old age back to the lanes that live on, so it has to come before the blend
    // of the new ages below.
    StoreField(block, ParticleField::kAge, pes::Select(pes::LaneMask(dying), Splat(-1), age));
    if (lives == 0) continue;
    const Moved m = advance(block, aged, lives);
    const I4 on = pes::LaneMask(lives);
    // Lanes that do not live on take these values instead of a position, so they cannot win a
    // comparison with the box.
    const F4 lowest = Splat(FLT_MAX), highest = Splat(-FLT_MAX);
    const F4 lowX = pes::Select(on, m.px, lowest), lowY = pes::Select(on, m.py, lowest),
             lowZ = pes::Select(on, m.pz, lowest);
    const F4 highX = pes::Select(on, m.px, highest), highY = pes::Select(on, m.py, highest),
             highZ = pes::Select(on, m.pz, highest);
    box.mins[0] = lowX < box.mins[0] ? lowX : box.mins[0];
    box.mins[1] = lowY < box.mins[1] ? lowY : box.mins[1];
    box.mins[2] = lowZ < box.mins[2] ? lowZ : box.mins[2];
    box.maxs[0] = highX > box.maxs[0] ? highX : box.maxs[0];
    box.maxs[1] = highY > box.maxs[1] ? highY : box.maxs[1];
    box.maxs[2] = highZ > box.maxs[2] ? highZ : box.maxs[2];
    // Writes the moved value to the living lanes and the stored one back to the rest, because a
    // block can only be stored whole.
    const auto blend = [&](ParticleField field, const F4& moved) {
      StoreField(block, field, pes::Select(on, moved, LoadField(block, field)));
    };
    if constexpr (kSpin) blend(ParticleField::kAngle, m.angle);
    blend(ParticleField::kPositionX, m.px);
    blend(ParticleField::kPositionY, m.py);
    blend(ParticleField::kPositionZ, m.pz);
    blend(ParticleField::kVelocityX, m.vx);
    blend(ParticleField::kVelocityY, m.vy);
    blend(ParticleField::kVelocityZ, m.vz);
    blend(ParticleField::kAge, aged);
    any = true;
  }
  live -= died;
  groupBox = box;
  return any;
}

// Picks the StepRun variant for this emitter and runs it over the ring from first up to head, head
// itself excluded. The ring must not be empty, which Simulate checks before updating: with first
// equal to head the two runs below would cover all of it.
bool ParticleEmitorState::StepBlocks(const ParticleEmitor& emitor, const Frame& frame, const BlockStep& step,
                                     bool windy, uint32_t first, uint32_t& live, GroupBox& box) {
  using Run = bool (*)(const ParticleEmitor&, const BlockStep&, float*, uint32_t, uint32_t, uint32_t&, GroupBox&);
  // By wind (1), spring (2), air (4) and spin (8).
  static constexpr Run kRuns[16] = {
      &StepRun<false, false, false, false>, &StepRun<true, false, false, false>,
      &StepRun<false, true, false, false>,  &StepRun<true, true, false, false>,
      &StepRun<false, false, true, false>,  &StepRun<true, false, true, false>,
      &StepRun<false, true, true, false>,   &StepRun<true, true, true, false>,
      &StepRun<false, false, false, true>,  &StepRun<true, false, false, true>,
      &StepRun<false, true, false, true>,   &StepRun<true, true, false, true>,
      &StepRun<false, false, true, true>,   &StepRun<true, false, true, true>,
      &StepRun<false, true, true, true>,    &StepRun<true, true, true, true>,
  };
  // The bits must match the order of the table: wind and air without spring or spin give 1 + 4 =
  // 5, the entry <true, false, true, false>. The air and spin flags switch their part off, so
  // their bits are set when the flag is clear.
  const Run run = kRuns[(windy ? 1 : 0) | (frame.springK > 0 ? 2 : 0) | ((flags & kEmitorNoAir) == 0 ? 4 : 0) |
                        ((flags & kEmitorNoSpin) == 0 ? 8 : 0)];
  const uint32_t end = head;
  // A run in one piece. Otherwise it wraps: first = 14 and head = 3 in a ring of 16 become [14,
  // 16) and [0, 3).
  if (first < end) return run(emitor, step, blocks_.get(), first, end, live, box);
  // Across the ring's end.
  const bool before = run(emitor, step, blocks_.get(), first, static_cast<uint32_t>(maxNum), live, box);
  const bool after = run(emitor, step, blocks_.get(), 0, end, live, box);
  return before || after;
}

// Walks the ring slot by slot and packs the survivors into groups of four, whatever blocks they
// lie in, for UpdateGroup to move. Particles past their life are marked dead and taken off live on
// the way. The new age of a survivor is only passed on, because a collision may still raise it
// before it is stored.
bool ParticleEmitorState::StepGathered(const ParticleEmitor& emitor, const ParticleStepInput& input,
                                       const Frame& frame, uint32_t first, uint32_t& live, GroupBox& box) {
  const uint32_t ring = static_cast<uint32_t>(maxNum);
  const uint32_t end = head;
  uint32_t slots[4];
  float groupAges[4];
  uint32_t grouped = 0;
  bool any = false;
  for (uint32_t i = first; i != end; i = i + 1 == ring ? 0 : i + 1) {
    float& age = Slot(ParticleField::kAge, i);
    if (!(age >= 0)) continue;
    const float aged = age + input.dt * Slot(ParticleField::kAgeRate, i);
    if (!(aged <= 1)) {
      --live;
      age = -1;
      continue;
    }
    slots[grouped] = i;
    groupAges[grouped] = aged;
    if (++grouped == 4) {
      UpdateGroup(emitor, input, frame, slots, groupAges, grouped, box);
      grouped = 0;
      any = true;
    }
  }
  if (grouped != 0) {
    // With 6 survivors the second group has two particles, and its lanes 2 and 3 point at its
    // first one, so that all four lanes can be loaded.
    for (uint32_t lane = grouped; lane < 4; ++lane) slots[lane] = slots[0];
    UpdateGroup(emitor, input, frame, slots, groupAges, grouped, box);
    any = true;
  }
  return any;
}

// Moves the living particles by one of two paths, then closes up the tail and adds the positions
// to bounds. Both paths have to give the same motion where neither traces nor nearby wind sources
// matter.
void ParticleEmitorState::UpdateParticles(const ParticleEmitor& emitor,
                                          const ParticleStepInput& input, const Frame& frame,
                                          Bounds& bounds) {
  const uint32_t ring = static_cast<uint32_t>(maxNum);
  const uint32_t end = head;
  uint32_t first = tail;
  // Read before the step, which may mark this slot dead; afterwards it tells whether the tail died
  // just now.
  const bool firstLived = Slot(ParticleField::kAge, first) >= 0;
  uint32_t live = alive;
  GroupBox box;
  // Without traces or wind sources every particle takes the same step, a
  // block of four at a time in registers.
  const bool windy = (flags & kEmitorWind) != 0 && input.wind != nullptr;
  // The collision flag counts only if both a world and a trace were passed in; without either one,
  // particles move freely.
  const bool uniform = ((flags & kEmitorCollide) == 0 || input.world == nullptr || input.trace == nullptr) &&
                       (!windy || frame.windMask == 0);
  bool any = false;
  if (uniform) {
    BlockStep step;
    const float dt = input.dt;
    step.dt = pes::Splat(dt);
    step.gravity = pes::Splat(pes::kGravity * dt);
    // The push is filled in only with wind; the variants without kWind do not read it. A scaled
    // strength of 90 is capped to 80, and a dt of 0.1 makes it 8.
    if (windy) {
      const float strength = frame.wind.strength < pes::kMaxWind ? frame.wind.strength : pes::kMaxWind;
      const pes::F4 push = pes::Splat(strength * dt);
      step.wind[0] = pes::Splat(frame.windDirection.x) * push;
      step.wind[1] = pes::Splat(0) * push;
      step.wind[2] = pes::Splat(frame.windDirection.z) * push;
    }
    step.springK = pes::Splat(frame.springK);
    step.springD0 = pes::Splat(frame.springD0);
    step.origin[0] = pes::Splat(frame.origin.x);
    step.origin[1] = pes::Splat(frame.origin.y);
    step.origin[2] = pes::Splat(frame.origin.z);
    step.springAxis = frame.axes[2];
    step.spinCurve = (flags & kEmitorNoSpinCurve) == 0;
    any = StepBlocks(emitor, frame, step, windy, first, live, box);
  } else {
    any = StepGathered(emitor, input, frame, first, live, box);
  }
  // A tail that died moves on to the first particle that lives.
  if (firstLived && !(Slot(ParticleField::kAge, first) >= 0)) {
    while (first != end && !(Slot(ParticleField::kAge, first) >= 0)) first = first + 1 == ring ? 0 : first + 1;
  }
  if (any) {
    // Subtracting the same amount keeps the order, so widening the
    // extremes widens every particle.
    const float widen = size * 0.5f;
    for (int a = 0; a < 3; ++a) {
      const pes::F4 lo = box.mins[a], hi = box.maxs[a];
      // The four lanes are reduced to one value here. Bounds is only ever widened and never reset,
      // so what the caller already has in it is kept.
      bounds.mins[a] = std::min(bounds.mins[a], std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3])) - widen);
      bounds.maxs[a] = std::max(bounds.maxs[a], std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3])) + widen);
    }
  }
  alive = live;
  tail = first;
  // An empty ring goes back to slot 0, so the next births lie in one piece. Equal head and tail
  // also let Simulate skip the update.
  if (alive == 0) head = tail = 0;
}

// Moves up to four particles gathered from anywhere in the ring, adding what StepRun lacks: wind
// taken at each position and traces against the world. Values are loaded lane by lane from slots,
// worked on together, and written back for the first count lanes only.
void ParticleEmitorState::UpdateGroup(const ParticleEmitor& emitor, const ParticleStepInput& input,
                                      const Frame& frame, const uint32_t* slots, float* ages,
                                      uint32_t count, GroupBox& box) {
  using pes::F4;
  using pes::Splat;
  const float dt = input.dt;
  // Empty lanes of a short group repeat its first particle (the caller
  // fills their slots so).
  if (count < 4) {
    for (uint32_t lane = count; lane < 4; ++lane) ages[lane] = ages[0];
  }
  const auto load = [&](ParticleField field) {
    return F4{Slot(field, slots[0]), Slot(field, slots[1]), Slot(field, slots[2]), Slot(field, slots[3])};
  };
  F4 px = load(ParticleField::kPositionX), py = load(ParticleField::kPositionY),
     pz = load(ParticleField::kPositionZ);
  F4 vx = load(ParticleField::kVelocityX), vy = load(ParticleField::kVelocityY),
     vz = load(ParticleField::kVelocityZ);
  F4 age;
  std::memcpy(&age, ages, sizeof age);

  if ((flags & kEmitorWind) != 0 && input.wind != nullptr) {
    F4 dx, dy, dz, strength;
    // Sources near the emitter's origin make the wind differ by position, so it is queried for
    // each lane. Otherwise the global direction and strength serve all four.
    if (frame.windMask != 0) {
      // The wind's frame has its vertical axis third.
      Float4x3 points;
      Float4x3 directions;
      float strengths[4];
      for (uint32_t lane = 0; lane < 4; ++lane) {
        points.x[lane] = px[lane];
        // Height moves from y to the third axis for the query; the results are swapped back the
        // same way below.
        points.y[lane] = pz[lane];
        points.z[lane] = py[lane];
      }
      WindAtPoints(input.wind->sources, strengths, frame.windMask, points, frame.wind, input.wind->time,
                   directions, pes::kWindQueryFlags);
      for (uint32_t lane = 0; lane < 4; ++lane) {
        dx[lane] = directions.x[lane];
        dy[lane] = directions.z[lane];
        dz[lane] = directions.y[lane];
        strength[lane] = strengths[lane];
      }
    } else {
      dx = Splat(frame.windDirection.x);
      dy = Splat(0);
      dz = Splat(frame.windDirection.z);
      strength = Splat(frame.wind.strength);
    }
    // The cap applies to each lane on its own, so one particle in a strong gust does not slow the
    // others.
    const F4 push = (strength < Splat(pes::kMaxWind) ? strength : Splat(pes::kMaxWind)) * dt;
    vx += dx * push;
    vy += dy * push;
    vz += dz * push;
  }

  vy += load(ParticleField::kGravity) * Splat(pes::kGravity * dt);

  F4 tx = px + vx * dt, ty = py + vy * dt, tz = pz + vz * dt;
  if ((flags & kEmitorCollide) != 0 && input.world != nullptr && input.trace != nullptr) {
    // Only real particles are traced, not the copies in a short group.
    for (uint32_t lane = 0; lane < count; ++lane) {
      const Vector3 step{vx[lane] * dt, vy[lane] * dt, vz[lane] * dt};
      // A particle too slow to be worth a trace keeps its untraced end position.
      if (!(step.SquaredSize() > pes::kTracedStepSq)) continue;
      MTrace& trace = *input.trace;
      const bool hit = input.world->TraceParticle(input.collisionContext, trace,
                                                  {px[lane], py[lane], pz[lane]},
                                                  {tx[lane], ty[lane], tz[lane]}) != 0;
      // The trace's end is taken whether or not something was hit.
      tx[lane] = trace.end[0];
      ty[lane] = trace.end[1];
      tz[lane] = trace.end[2];
      if (!hit) continue;
      const Vector3 n{trace.plane[0], trace.plane[1], trace.plane[2]};
      // Takes away the velocity along the surface normal and gives part of it back in reverse.
      // With -4 along the normal and a restitution of 0.5, along is -6 and the particle leaves at
      // -4 + 6 = 2. A restitution of 0 lets it slide.
      const float along = (vx[lane] * n.x + vy[lane] * n.y + vz[lane] * n.z) * (emitor.restitution + 1);
      vx[lane] -= n.x * along;
      vy[lane] -= n.y * along;
      vz[lane] -= n.z * along;
      // A hit uses up a share of the remaining life: age 0.2 with a shortening of 0.5 becomes 0.2
      // + 0.8 * 0.5 = 0.6.
      age[lane] += (1 - age[lane]) * emitor.lifetimeShortening;
    }
  }
  px = tx;
  py = ty;
  pz = tz;
  // The copies follow their first particle's trace too.
  for (uint32_t lane = count; lane < 4; ++lane) {
    // Otherwise a copy would keep its untraced end, perhaps behind the surface its original hit,
    // and widen the extremes below.
    px[lane] = px[0];
    py[lane] = py[0];
    pz[lane] = pz[0];
  }

  if (frame.springK > 0) {
    const Vector3& a2 = frame.axes[2];
    const F4 s = Splat(frame.springD0) - (px * a2.x + py * a2.y + pz * a2.z);
    const F4 k = Splat(frame.springK);
    px += k * (Splat(frame.origin.x) + s * a2.x - px);
    py += k * (Splat(frame.origin.y) + s * a2.y - py);
    pz += k * (Splat(frame.origin.z) + s * a2.z - pz);
  }

  if ((flags & kEmitorNoAir) == 0) {
    const F4 damping = Splat(1) / (Splat(1) + load(ParticleField::kAirResistance) * dt);
    vx *= damping;
    vy *= damping;
    vz *= damping;
  }

  // The empty lanes hold copies of the first particle, so the extremes of
  // all four are those of the group. A position that is not a number never
  // replaces an extreme.
  const F4* const axis[3] = {&px, &py, &pz};
  for (int a = 0; a < 3; ++a) {
    const F4 v = *axis[a];
    box.mins[a] = v < box.mins[a] ? v : box.mins[a];
    box.maxs[a] = v > box.maxs[a] ? v : box.maxs[a];
  }

  const auto store = [&](ParticleField field, const F4& v) {
    // The copies must not be written: they share the first particle's slot, and their velocity and
    // age lack the effect of its collision, so they would overwrite the bounce.
    for (uint32_t lane = 0; lane < count; ++lane) Slot(field, slots[lane]) = v[lane];
  };
  if ((flags & kEmitorNoSpin) == 0) {
    F4 turn = load(ParticleField::kSpin) * dt;
    if ((flags & kEmitorNoSpinCurve) == 0) {
      // At age 1 the table's last sample holds.
      for (uint32_t lane = 0; lane < 4; ++lane)
        turn[lane] *= pes::Master(emitor.rotSpeedTable.get(), emitor.rotSpeedConst, age[lane] * 31.0f);
    }
    store(ParticleField::kAngle, load(ParticleField::kAngle) + turn);
  }

  // Only the positions, velocities, angles and ages change.
  store(ParticleField::kPositionX, px);
  store(ParticleField::kPositionY, py);
  store(ParticleField::kPositionZ, pz);
  store(ParticleField::kVelocityX, vx);
  store(ParticleField::kVelocityY, vy);
  store(ParticleField::kVelocityZ, vz);
  store(ParticleField::kAge, age);
}

// Gives birth to count particles spread over the step, stopping early when the ring has no room.
// Each one is written at head, which then moves on; the slot at head itself is kept free of a
// living particle.
void ParticleEmitorState::Spawn(const ParticleEmitor& emitor, const ParticleStepInput& input,
                                const Frame& frame, uint32_t count, float w0, float w) {
  const uint32_t ring = static_cast<uint32_t>(maxNum);
  const Vector3* const a = frame.axes;
  const Matrix4& t = input.transform;
  Vector3 previousOrigin = input.previousPosition;
  // The same offset as in frame.origin, so that only the emitter's own motion separates the two
  // origins. It uses the current axes, since the step is given no earlier orientation.
  if ((flags & kEmitorHasOffset) != 0)
    previousOrigin += pes::Axis(t, 0) * offset.x + pes::Axis(t, 1) * offset.y + pes::Axis(t, 2) * offset.z;
  const Vector3 shape{emitor.shapeSize[0], emitor.shapeSize[1], emitor.shapeSize[2]};

  // The ring is rewritten whole within about two rings of births, so
  // more in one step only replace each other.
  const uint32_t limit = std::min(count, 2 * ring + 2);
  // The second test leaves one slot without a living particle, so that a full ring can be told
  // from an empty one.
  for (uint32_t i = 0; i < limit && alive + 1 < ring; ++i) {
    // For a count of 4 this runs 0, 0.25, 0.5, 0.75. It divides by count and not by limit, so the
    // spacing is the same when the loop is cut short.
    const float along = static_cast<float>(i) / static_cast<float>(count);
    const float h = along * (w - w0) + w0;
    // Births are spread between the two origins, so a fast emitter leaves a trail instead of one
    // clump per step.
    Vector3 position = frame.origin * (1 - along) + previousOrigin * along;
    if (emitor.shapeType == kShapeBox) {
      float r[4];
      random_.NextLanes(r);
      // The random values lie in [-1, 1], so the shape's sizes reach to both sides: a size of 2
      // covers -2 to 2 along its axis.
      position += a[0] * (r[0] * shape.x) + a[1] * (r[1] * shape.y) + a[2] * (r[2] * shape.z);
    } else if (emitor.shapeType == kShapeSphere || emitor.shapeType == kShapeEllipse) {
      float r[4];
      random_.NextLanes(r);
      // Three lanes give the direction and the fourth the signed distance. The distance is even
      // along the radius, so births lie denser near the centre. A sphere takes its radius from the
      // first size alone.
      const Vector3 direction = Vector3{r[0], r[1], r[2]}.Normalized() * r[3];
      const Vector3 extent = emitor.shapeType == kShapeSphere ? Vector3{shape.x, shape.x, shape.x} : shape;
      position += a[0] * (direction.x * extent.x) + a[1] * (direction.y * extent.y) +
                  a[2] * (direction.z * extent.z);
    }

    Particle p{};
    // A life tied to the animation lasts for its frames: 16 frames at 8 per second, without a
    // random part, give 2 seconds and so an age rate of 0.5.
    const float life = (flags & kEmitorLifetimeByAnim) != 0
                           ? static_cast<float>(emitor.frameCount) /
                                 (random_.Next() * lifeTimeRnd + emitor.animFps)
                           : random_.Next() * lifeTimeRnd + lifeTime;
    // A lifetime that is not positive ends at the next step.
    const float ageRate = life > 0 ? 1.0f / life : FLT_MAX;
    // The rate must stay finite: a very short life can overflow 1 / life, and an infinite rate
    // times a dt of 0 would not be a number.
    p.ageRate = std::isfinite(ageRate) ? ageRate : FLT_MAX;
    const float speed = random_.Next() * velocityRnd + velocity;
    const float phi = random_.Next() * coneAngle.x;
    // The angle is measured from the plane of the first and third axes, so with a zero cone it is
    // a quarter turn and the particle leaves along the second axis. The cone's angles go into the
    // sine and cosine unconverted, so they are in radians, unlike the emitter's angles.
    const float theta = random_.Next() * (coneAngle.y - coneAngle.z) + pes::kPi / 2 + coneAngle.z;
    const float cosTheta = std::cos(theta);
    const Vector3 v = (a[0] * (std::cos(phi) * cosTheta) + a[1] * std::sin(theta) +
                       a[2] * (std::sin(phi) * cosTheta)) *
                          speed +
                      input.addedVelocity;
    p.angle = (flags & kEmitorRandomAngle) != 0 ? random_.Next() * 2 * pes::kPi : 0.0f;
    p.gravity = random_.Next() * gravityRnd + gravity;
    p.airResistance = random_.Next() * airResistanceRnd + airResistance;
    // Sampled at the birth's own place in the window, so particles of one step follow the curve
    // instead of sharing a value.
    p.spin = pes::Master(emitor.rotSpeedMastTable.get(), emitor.rotSpeedMastConst, h) * rotMultiplier;
    if ((flags & kEmitorRandomRot) != 0 && random_.NextBits() >= 24576) p.spin = -p.spin;
    // Turns the curve position into a fraction of the effect and keeps it below 1: a position of
    // 31 gives 0.999.
    p.birthTime = h * 0.999f / 31.0f;
    p.position[0] = position.x;
    p.position[1] = position.y;
    p.position[2] = position.z;
    p.velocity[0] = v.x;
    p.velocity[1] = v.y;
    p.velocity[2] = v.z;
    SetParticle(head, p);
    const ParticleFieldView<float> ages = Ages();
    // Setting the age to 0 is what brings the slot to life; SetParticle does not do it.
    ages[head] = 0;

    const uint32_t next = head + 1 == ring ? 0 : head + 1;
    // Head has caught up with tail, so the oldest slot is dropped and becomes the free one at
    // head.
    if (next == tail) {
      tail = tail + 1 == ring ? 0 : tail + 1;
      // The oldest gives way.
      if (ages[next] >= 0) {
        // One particle was born and one dropped, so alive stays the same. If the oldest slot was
        // already dead, only the birth counts.
        ages[next] = -1;
      } else {
        ++alive;
      }
    } else {
      ++alive;
    }
    head = next;
  }
}

}  // namespace zrn
