/*
 * Holds the per-entity running state of a particle effect and the script access to it.
 * CreateParticleEffectInstance derives a seed from the entity's id, and the instance takes one
 * state per emitter from the effect's free lists, handing them back when it goes.
 * ParticleEffectVisual wraps the instance: Animate passes the frame on to the effect's UpdateAnim,
 * and the parameter calls convert script floats before SetParameter or GetParameter picks the
 * member by code. Serialize and Deserialize carry the parameters and the live particles, and must
 * walk the same fields in the same order. The job state decides whether an instance can go at once
 * or has to outlive its owner until the flush.
 */
#include "src/base_world/particles/particle_effect_instance.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/memory/out_of_memory.h"
#include "src/base_world/entity.h"
#include "src/base_world/particles/particle_system.h"
#include "src/system/serialize_adapters.h"

namespace zrn {

namespace particle_effect_instance {

// Kept in double, so a conversion is rounded once, at the cast to float.
constexpr double kToRadians = 3.14159265358979323846 / 180.0;
// The counter's share of the state array.
constexpr int64_t kStatesBytes = 160;
// Half the edge of the box an instance starts with, so its bounds are not a single point before an
// update has written them.
constexpr float kEmptyBox = 0.05f;

float Radians(float degrees) { return static_cast<float>(degrees * kToRadians); }
float Degrees(float radians) { return static_cast<float>(radians / kToRadians); }

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// The flag bit of a boolean code; 0 for the others.
uint32_t FlagOf(int32_t code) {
  // ParticleParameterKind also relies on this switch: a code added here becomes an integer
  // parameter as well as a flag.
  switch (code) {
    case kEpRandomAngle: return kEmitorRandomAngle;
    case kEpRandomRot: return kEmitorRandomRot;
    case kEpLifetimeByAnim: return kEmitorLifetimeByAnim;
    case kEpAnimOnce: return kEmitorAnimOnce;
    case kEpRandFrame: return kEmitorRandomFrame;
    case kEpRepeat: return kEmitorRepeat;
    case kEpSort: return kEmitorSort;
    case kEpWind: return kEmitorWind;
    default: return 0;
  }
}

// The float member of a number code; null for the others.
float* NumberOf(ParticleEmitorState& s, int32_t code) {
  // The members are handed out in the units the state stores. SetOn and GetParameter therefore
  // deal with kEpAVelocity before they come here, as rotMultiplier is in radians and the parameter
  // in degrees.
  switch (code) {
    case kEpVelocity: return &s.velocity;
    case kEpVelocityRnd: return &s.velocityRnd;
    case kEpSize: return &s.size;
    case kEpStretch: return &s.stretch;
    case kEpAirResistance: return &s.airResistance;
    case kEpAirResistanceRnd: return &s.airResistanceRnd;
    case kEpGravityScale: return &s.gravity;
    case kEpGravityScaleRnd: return &s.gravityRnd;
    case kEpBirthRate: return &s.birthRate;
    case kEpBirthRateRnd: return &s.birthRateRnd;
    case kEpLifetime: return &s.lifeTime;
    case kEpLifetimeRnd: return &s.lifeTimeRnd;
    case kEpEffectTime: return &s.effectTime;
    case kEpCurrentTime: return &s.time;
    case kEpSpring: return &s.spring;
    case kEpAVelocity: return &s.rotMultiplier;
    default: return nullptr;
  }
}

// The floats travel as their bit patterns, mins in words 0 to 2 and maxs in 3 to 5; ReadBox relies
// on this layout.
void WriteBox(SerializeOutputAdapter& out, const Bounds& box) {
  uint32_t words[6];
  for (int a = 0; a < 3; ++a) {
    words[a] = std::bit_cast<uint32_t>(box.mins[a]);
    words[a + 3] = std::bit_cast<uint32_t>(box.maxs[a]);
  }
  out.WriteBlock(words);
}

Bounds ReadBox(SerializeInputAdapter& in) {
  uint32_t words[6] = {};
  in.ReadBlock(words);
  Bounds box;
  for (int a = 0; a < 3; ++a) {
    box.mins[a] = std::bit_cast<float>(words[a]);
    box.maxs[a] = std::bit_cast<float>(words[a + 3]);
  }
  return box;
}

}  // namespace particle_effect_instance

namespace pei = particle_effect_instance;

// The order of the tests matters, since the range in the last one spans the vector and integer
// codes too. Code 8 (kEpRandomAngle) lies within 1 to 27 but is caught as an integer first; 10
// falls through to a number, and 28 has no kind.
ParticleParameter::Kind ParticleParameterKind(int32_t code) {
  if (code == kEpConeAngle || code == kEpEmitOffset) return ParticleParameter::kVector;
  if (code == kEpActiveParticles || pei::FlagOf(code) != 0) return ParticleParameter::kInteger;
  if (code >= kEpConeAngle && code <= kEpSpring) return ParticleParameter::kNumber;
  return ParticleParameter::kNone;
}

// ---- ParticleEffectInstance ----------------------------------------------------

ParticleEffectInstance::ParticleEffectInstance(std::shared_ptr<ParticleEffect> effect,
                                               const Entity& entity, uint32_t seed)
    : previousPosition(entity.GetTransform().position), effect_(std::move(effect)), seed_(seed) {
  // Read through effect_, because the constructor's parameter has already been moved from.
  if ((effect_->Flags() & kEmitorWind) != 0) flags_ |= kWindAffected;
  readsEntityBounds_ = (flags_ & kWindAffected) != 0;
  InitStates();
}

ParticleEffectInstance::~ParticleEffectInstance() {
  // Its last owner let go while its update was queued (released or not, as
  // long as nobody kept it for the flush): the update ends before the
  // states go.
  if (jobState_.load(std::memory_order_relaxed) != kIdle) effect_->System().ForgetPending(*this);
  // The effect_ member is still held here, so the emitters whose free lists take the states exist.
  ReleaseStates();
}

bool ParticleEffectInstance::InitStates() {
  // A repeated call hands the old states back first, which also takes their share off the memory
  // counter before it is added again.
  if (!states_.empty()) ReleaseStates();
  const uint32_t count = effect_->EmitorCount();
  states_.reserve(count);
  AddMemoryStatistic(MemoryStatistic::Particles, pei::kStatesBytes);
  for (int a = 0; a < 3; ++a) {
    box.mins[a] = -pei::kEmptyBox;
    box.maxs[a] = pei::kEmptyBox;
  }
  for (uint32_t i = 0; i < count; ++i) {
    states_.push_back(effect_->Emitor(i).AcquireState(true));
    // Seeded on every acquire, since a state off the free list may have served another instance.
    states_.back()->Random().Seed(seed_ + i);
  }
  flags_ |= kStatesMade;
  velAffect = effect_->VelAffect();
  return true;
}

void ParticleEffectInstance::ReleaseStates() {
  // The flag pairs each subtraction from the memory counter with an earlier addition, so a second
  // call, such as the destructor's after an explicit release, changes nothing.
  if ((flags_ & kStatesMade) == 0) return;
  for (uint32_t i = 0; i < states_.size(); ++i) {
    // A state without a matching emitter in the effect has no free list to go to; clear() below
    // destroys it.
    if (i < effect_->EmitorCount()) {
      effect_->Emitor(i).ReleaseState(std::move(states_[i]));
    }
  }
  states_.clear();
  flags_ &= ~kStatesMade;
  AddMemoryStatistic(MemoryStatistic::Particles, -pei::kStatesBytes);
}

bool ParticleEffectInstance::Release() {
  const uint32_t state = jobState_.load(std::memory_order_relaxed);
  // A repeated release finds kReleasedWhileQueued and answers false again without a store.
  if (state != kJobQueued) return state == kIdle;
  jobState_.store(kReleasedWhileQueued, std::memory_order_relaxed);
  return false;
}


// Only the translation is applied; rotation and scale of the transform are ignored. A box from
// -0.05 to 0.05 at x = 10 becomes 9.95 to 10.05.
Bounds ParticleEffectInstance::GetWorldBounds(const Matrix4& transform) const {
  Bounds world = box;
  for (int a = 0; a < 3; ++a) {
    world.mins[a] += transform.position[a];
    world.maxs[a] += transform.position[a];
  }
  return world;
}

Bounds ParticleEffectInstance::GetLocalBounds(const Matrix4& transform) const {
  Bounds local = box;
  for (int a = 0; a < 3; ++a) {
    local.mins[a] -= transform.position[a];
    local.maxs[a] -= transform.position[a];
  }
  return local;
}

// Codes that need a conversion or a check are handled first, then the flags, then the plain
// numbers. A code that matches none is ignored and still answers true, so a false from
// SetParameter means a bad emitter index.
bool ParticleEffectInstance::SetOn(ParticleEmitorState& s, int32_t code, const ParticleParameter& value) {
  switch (code) {
    case kEpConeAngle:
      // Scripts give degrees and the state keeps radians: 180 is stored as about 3.1416.
      // GetParameter converts back.
      s.coneAngle = {pei::Radians(value.vector[0]), pei::Radians(value.vector[1]),
                     pei::Radians(value.vector[2])};
      return true;
    case kEpEmitOffset:
      s.offset = {value.vector[0], value.vector[1], value.vector[2]};
      // Derived from the offset on every write, so setting it back to zero clears the flag again.
      pei::SetFlag(s.flags, kEmitorHasOffset, s.offset.x != 0 || s.offset.y != 0 || s.offset.z != 0);
      return true;
    case kEpAVelocity:
      s.rotMultiplier = pei::Radians(value.number);
      return true;
    case kEpCurrentTime:
      // Not a number, or below 0, gives 0.
      s.time = value.number > 0 ? std::min(value.number, s.effectTime) : 0.0f;
      // Catches a negative effectTime, which std::min lets through: a value of 2 with an
      // effectTime of -1 gives -1, and then 0. With an effectTime of 3, a value of 5 ends at 3.
      if (!(s.time >= 0)) s.time = 0;
      return true;
    // The live count can only be read; a write is accepted and dropped.
    case kEpActiveParticles:
      return true;
    default:
      break;
  }
  if (const uint32_t bit = pei::FlagOf(code); bit != 0) {
    pei::SetFlag(s.flags, bit, value.integer != 0);
    return true;
  }
  if (float* const member = pei::NumberOf(s, code); member != nullptr) {
    *member = value.number;
    // kEmitorNoAir depends on the sum of both members, so a write to either one recomputes it: 0
    // and 0 set it, 0 and 0.2 clear it.
    if (code == kEpAirResistance || code == kEpAirResistanceRnd)
      pei::SetFlag(s.flags, kEmitorNoAir, s.airResistance + s.airResistanceRnd == 0);
  }
  return true;
}

bool ParticleEffectInstance::SetParameter(int32_t emitor, int32_t code, const ParticleParameter& value) {
  if (emitor == -1) {
    for (const auto& state : states_) SetOn(*state, code, value);
    return true;
  }
  // -1 was handled above, so negatives that get here are refused along with indices past the last
  // state.
  if (emitor < 0 || static_cast<uint32_t>(emitor) >= states_.size()) return false;
  return SetOn(*states_[static_cast<uint32_t>(emitor)], code, value);
}

// True only means that the emitter exists. For a code with nothing to read, value keeps the kind
// it came with, so a caller starts from kNone to tell the two apart.
bool ParticleEffectInstance::GetParameter(int32_t emitor, int32_t code, ParticleParameter& value) const {
  if (emitor < 0 || static_cast<uint32_t>(emitor) >= states_.size()) return false;
  // The cast is there because NumberOf takes a mutable state; nothing is written through it.
  auto& s = const_cast<ParticleEmitorState&>(*states_[static_cast<uint32_t>(emitor)]);
  const auto vector = [&](const Vector3& v) {
    value.kind = ParticleParameter::kVector;
    value.vector = {v.x, v.y, v.z};
  };
  switch (code) {
    case kEpConeAngle:
      vector({pei::Degrees(s.coneAngle.x), pei::Degrees(s.coneAngle.y), pei::Degrees(s.coneAngle.z)});
      return true;
    case kEpEmitOffset:
      vector(s.offset);
      return true;
    case kEpAVelocity:
      value.kind = ParticleParameter::kNumber;
      value.number = pei::Degrees(s.rotMultiplier);
      return true;
    case kEpActiveParticles:
      value.kind = ParticleParameter::kInteger;
      value.integer = static_cast<int32_t>(s.alive);
      return true;
    // The frame-animation switches are not read back.
    case kEpLifetimeByAnim:
    case kEpAnimOnce:
    case kEpRandFrame:
      return true;
    default:
      break;
  }
  if (const uint32_t bit = pei::FlagOf(code); bit != 0) {
    value.kind = ParticleParameter::kInteger;
    value.integer = (s.flags & bit) != 0 ? 1 : 0;
    return true;
  }
  if (const float* const member = pei::NumberOf(s, code); member != nullptr) {
    value.kind = ParticleParameter::kNumber;
    value.number = *member;
  }
  return true;
}

uint32_t ParticleEffectInstance::GetParticleCount() const {
  uint32_t count = 0;
  for (const auto& state : states_) count += state->alive;
  return count;
}

void ParticleEffectInstance::ResetPosition(const Vector3& position) { previousPosition = position; }

// No emitter count is written: the reader walks its own states, so the record suits an instance
// with the same emitters in the same order.
void ParticleEffectInstance::Serialize(SerializeOutputAdapter& out) const {
  const float previous[4] = {previousPosition.x, previousPosition.y, previousPosition.z, 0};
  out.WriteVector4(previous);
  out.WriteVector(extraVelocity);
  out.WriteFloat(velAffect);
  pei::WriteBox(out, box);
  for (const auto& state : states_) {
    const ParticleEmitorState& s = *state;
    // The ring's size and indices come first, so Deserialize can check them before it touches a
    // slot.
    out.WriteInt(s.maxNum);
    out.WriteInt(static_cast<int32_t>(s.head));
    out.WriteInt(static_cast<int32_t>(s.tail));
    out.WriteFloat(s.birthAccumulator);
    out.WriteFloat(s.time);
    out.WriteFloat(s.velocity);
    out.WriteFloat(s.velocityRnd);
    out.WriteVector(s.offset);
    out.WriteVector(s.coneAngle);
    for (const float v : {s.gravity, s.gravityRnd, s.size, s.stretch, s.lifeTime, s.lifeTimeRnd,
                          s.birthRate, s.birthRateRnd, s.rotMultiplier, s.airResistance,
                          s.airResistanceRnd, s.effectTime, s.spring})
      out.WriteFloat(v);
    out.WriteInt(static_cast<int32_t>(s.flags));
    const uint32_t ring = static_cast<uint32_t>(s.maxNum);
    // Head is one past the newest slot, so head equal to tail means an empty ring. With maxNum 4,
    // tail 3 and head 1 the walk visits 3, then 0.
    for (uint32_t i = s.tail; i != s.head; i = i + 1 == ring ? 0 : i + 1) {
      const float age = s.Ages()[i];
      out.WriteFloat(age);
      // A slot with a negative or NaN age holds no live particle; its age alone is written, which
      // keeps the reader in step with the ring.
      if (!(age >= 0)) continue;
      const Particle p = s.GetParticle(i);
      out.WriteVector({p.position[0], p.position[1], p.position[2]});
      out.WriteVector({p.velocity[0], p.velocity[1], p.velocity[2]});
      for (const float v : {p.angle, p.ageRate, p.gravity, p.airResistance, p.spin, p.birthTime})
        out.WriteFloat(v);
    }
  }
}

bool ParticleEffectInstance::Deserialize(SerializeInputAdapter& in) {
  // Empties every state, including those already filled from this record, so no partly restored
  // set of particles remains.
  const auto refuse = [&] {
    for (const auto& state : states_) state->ClearParticles();
    return false;
  };
  float previous[4] = {};
  in.ReadVector4(previous);
  previousPosition = {previous[0], previous[1], previous[2]};
  extraVelocity = in.ReadVector();
  velAffect = in.ReadFloat();
  box = pei::ReadBox(in);
  for (const auto& state : states_) {
    ParticleEmitorState& s = *state;
    const int32_t maxNum = in.ReadInt();
    // Slots skipped as dead further down keep what this call leaves in them.
    s.ClearParticles();
    const int32_t head = in.ReadInt();
    const int32_t tail = in.ReadInt();
    // The state's own capacity bounds the ring: a record of a larger
    // emitter (the effect changed since it was written) is refused.
    if (in.ReadError() || maxNum < 1 || maxNum > s.Capacity() || head < 0 || head >= maxNum ||
        tail < 0 || tail >= maxNum)
      return refuse();
    s.maxNum = maxNum;
    s.birthAccumulator = in.ReadFloat();
    s.time = in.ReadFloat();
    s.velocity = in.ReadFloat();
    s.velocityRnd = in.ReadFloat();
    s.offset = in.ReadVector();
    s.coneAngle = in.ReadVector();
    for (float* v : {&s.gravity, &s.gravityRnd, &s.size, &s.stretch, &s.lifeTime, &s.lifeTimeRnd,
                     &s.birthRate, &s.birthRateRnd, &s.rotMultiplier, &s.airResistance,
                     &s.airResistanceRnd, &s.effectTime, &s.spring})
      *v = in.ReadFloat();
    // The flags are replaced whole, derived bits such as kEmitorHasOffset included, so they are
    // not recomputed from the values just read.
    s.flags = static_cast<uint32_t>(in.ReadInt());
    const uint32_t ring = static_cast<uint32_t>(maxNum);
    uint32_t alive = 0;
    for (uint32_t i = static_cast<uint32_t>(tail); i != static_cast<uint32_t>(head);
         i = i + 1 == ring ? 0 : i + 1) {
      const float age = in.ReadFloat();
      // Tested before the age is used, so a record that ends inside a ring stops here instead of
      // filling slots from failed reads.
      if (in.ReadError()) return refuse();
      if (!(age >= 0)) continue;
      Particle p{};
      const Vector3 position = in.ReadVector();
      const Vector3 velocity = in.ReadVector();
      p.position[0] = position.x;
      p.position[1] = position.y;
      p.position[2] = position.z;
      p.velocity[0] = velocity.x;
      p.velocity[1] = velocity.y;
      p.velocity[2] = velocity.z;
      for (float* v : {&p.angle, &p.ageRate, &p.gravity, &p.airResistance, &p.spin, &p.birthTime})
        *v = in.ReadFloat();
      s.SetParticle(i, p);
      s.Ages()[i] = age;
      ++alive;
    }
    if (in.ReadError()) return refuse();
    // The ring is opened only after all its slots were read without an error. alive counts the
    // live slots, not the distance from tail to head: three slots with one dead give 2.
    s.head = static_cast<uint32_t>(head);
    s.tail = static_cast<uint32_t>(tail);
    s.alive = alive;
  }
  return true;
}

// ---- the entity's visual object --------------------------------------------------

ParticleEffectVisual::~ParticleEffectVisual() {
  // While a job is queued the particle system keeps the instance, and its
  // flush lets it go.
  if (!instance_->Release() && instance_->GetJobState() == ParticleEffectInstance::kReleasedWhileQueued)
    instance_->EffectPtr()->System().KeepUntilFlush(std::move(instance_));
}

int32_t ParticleEffectVisual::Animate(float amount, int32_t flags, float (*)[3]) {
  // Without an owner there is no entity to update for, so the last result is repeated and no time
  // passes.
  if (owner_ == nullptr) return instance_->result != 0 ? 1 : 0;
  return instance_->EffectPtr()->UpdateAnim(*owner_, *instance_, amount, static_cast<uint32_t>(flags)) ? 1 : 0;
}

bool ParticleEffectVisual::SetParam(int32_t emitter, int32_t param, float value) {
  ParticleParameter parameter;
  parameter.kind = ParticleParameterKind(param);
  if (parameter.kind == ParticleParameter::kVector) return false;
  // Both forms are filled, as SetOn picks one by the code: 0.5 sets a number to 0.5 and switches a
  // flag on.
  parameter.number = value;
  parameter.integer = value != 0 ? 1 : 0;
  return instance_->SetParameter(emitter, param, parameter);
}

bool ParticleEffectVisual::GetParam(int32_t emitter, int32_t param, float& value) const {
  // A vector code is turned away before the read, as GetParameter would succeed and leave no
  // single float to return.
  if (ParticleParameterKind(param) == ParticleParameter::kVector) return false;
  ParticleParameter parameter;
  if (!instance_->GetParameter(emitter, param, parameter)) return false;
  if (parameter.kind == ParticleParameter::kNumber) value = parameter.number;
  if (parameter.kind == ParticleParameter::kInteger) value = static_cast<float>(parameter.integer);
  return true;
}

bool ParticleEffectVisual::GetOriginalParam(int32_t emitter, int32_t param, float& value) const {
  // The sign is tested before the cast, which would turn -1 into 4294967295; -1 does not mean
  // every emitter here.
  if (emitter < 0 || ParticleParameterKind(param) == ParticleParameter::kVector) return false;
  ParticleParameter parameter;
  if (!instance_->Effect().GetOriginalParameter(static_cast<uint32_t>(emitter), param, parameter))
    return false;
  if (parameter.kind == ParticleParameter::kNumber) value = parameter.number;
  if (parameter.kind == ParticleParameter::kInteger) value = static_cast<float>(parameter.integer);
  return true;
}

int32_t ParticleEffectVisual::EmitterCount() const {
  return static_cast<int32_t>(instance_->Effect().EmitorCount());
}

const char* ParticleEffectVisual::EmitterName(int32_t index) const {
  // A bad index gives an empty string, not null. Otherwise the pointer leads into the emitter's
  // own name and is good only while the effect keeps its emitters.
  if (index < 0 || static_cast<uint32_t>(index) >= instance_->Effect().EmitorCount()) return "";
  return instance_->Effect().Emitor(static_cast<uint32_t>(index)).name.c_str();
}

// The options are ignored. The entity serves to place and seed the instance but is not stored as
// the owner, so Animate does not update until SetOwner is called.
std::unique_ptr<VisualObject> ParticleEffectResource::CreateVisualObject(Entity& entity, const char*) {
  return std::make_unique<ParticleEffectVisual>(CreateParticleEffectInstance(effect_, entity));
}

std::shared_ptr<ParticleEffectInstance> CreateParticleEffectInstance(std::shared_ptr<ParticleEffect> effect,
                                                                    const Entity& entity) {
  const auto id = static_cast<uint64_t>(entity.Id());
  // Folds both halves of the id together, so the high bits count too. The multiplication spreads
  // neighbouring ids apart: InitStates adds the emitter index, and with plain ids emitter 1 of
  // entity 5 would share its seed with emitter 0 of entity 6. Id 1 gives 2654435762, id 2 wraps to
  // 1013904227, and id 0 gives 1.
  const auto seed = static_cast<uint32_t>(id ^ (id >> 32)) * 2654435761u + 1;
  auto instance = std::make_shared<ParticleEffectInstance>(std::move(effect), entity, seed);
  // Set after construction, since the constructor cannot tell what will own the instance.
  instance->sharedOwner_ = true;
  return instance;
}

}  // namespace zrn
