/*
 * Keeps an agent's list of known targets, each with what was seen, heard and suffered from it, and
 * answers which of them matters most or is nearest. Noises and damage come in through calls from
 * outside, while Simulate hands the regular work to the step. The queries only read the list and
 * judge age by the world clock, so a record can stay listed and still not count for a short
 * window. Records hold plain entity pointers that are read later, so a destroyed entity must be
 * reported through OnEntityDestroyed.
 */
#include "ai/agent/ai_target_system.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system_step.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "config/readers/float_readers.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"

namespace zrn {
// A record's view is made again in place over the old one.
static_assert(std::is_trivially_destructible_v<AIEntityView>);

namespace ai_target_system {

// How long a target's computed lasting noise is reused before AttenuateNoise asks the world again.
constexpr int64_t kAudibilityIntervalMs = 2000;

}  // namespace ai_target_system

// The capacity is a power of two, so mask_ can stand in for a modulo, and at least twice the
// expected count: 10 entries give 32 slots. The probe loops of Insert and Find end only at a free
// slot, so no more than the announced count should be inserted.
void AIEntityIndex::Reset(size_t most) {
  size_t capacity = 16;
  while (capacity < most * 2) capacity <<= 1;
  mask_ = capacity - 1;
  slots_.assign(capacity, -1);
}

size_t AIEntityIndex::SlotOf(const ::Entity* entity) const {
  // Fibonacci hashing of the address; its low bits are alignment.
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(entity) >> 4);
  // The upper half of the product is taken because the multiplication mixes the address bits best
  // there.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
}

// Slots hold positions in the records, not pointers, so the index is valid only while the records
// keep their order. A second record of the same entity is not entered; the first one stays the
// answer.
void AIEntityIndex::Insert(const std::vector<AITargetRecord>& records, size_t index) {
  const ::Entity* const entity = records[index].entity;
  size_t slot = SlotOf(entity);
  for (; slots_[slot] >= 0; slot = (slot + 1) & mask_) {
    if (records[static_cast<size_t>(slots_[slot])].entity == entity) return;
  }
  slots_[slot] = static_cast<int32_t>(index);
}

size_t AIEntityIndex::Find(const std::vector<AITargetRecord>& records, const ::Entity* entity) const {
  for (size_t slot = SlotOf(entity); slots_[slot] >= 0; slot = (slot + 1) & mask_) {
    const size_t index = static_cast<size_t>(slots_[slot]);
    if (records[index].entity == entity) return index;
  }
  return kNone;
}

void AITargetSystemData::Load(const ParamEntry& targetClass, AIWorld&) {
  dynamicTargetRetentionDuration = FloatOr(targetClass, "dynamicTargetRetentionDuration", 30.0f);
  maxTargetNoiseAge = FloatOr(targetClass, "maxTargetNoiseAge", 200.0f);
}

// The entry is built on the first call and lives to the end of the program, so GetFactoryEntry can
// hand out its address.
const AITargetSystem::Entry& AITargetSystem::SimpleEntry() {
  static const Entry entry = Entry::Init("Simple", &MakeAIClass<AITargetSystemData, AITargetSystemData>,
                                         &MakeAIClass<AITargetSystem, AITargetSystem>);
  return entry;
}

const AITargetSystem::Entry* AITargetSystem::GetFactoryEntry() const { return &SimpleEntry(); }

bool AITargetSystem::ServerRunningFresh() const { return agent_->World().Perception().ServerRunning(); }

int64_t AITargetSystem::NowMs() const { return agent_ != nullptr ? agent_->World().NowMs() : 0; }

// A time at or before the long-ago mark means "never" and gives infinity, which fails every
// "younger than" test and passes every "older than" test.
float AITargetSystem::SecondsSince(int64_t time) const {
  if (time <= kAILongAgoMs) return std::numeric_limits<float>::infinity();
  return static_cast<float>(NowMs() - time) * 0.001f;
}

// Fills the gap with the last record instead of shifting the rest. The order of the list changes,
// and pointers or indices to the last record no longer hold.
void AITargetSystem::RemoveAt(size_t index) {
  if (index + 1 != targets_.size()) targets_[index] = std::move(targets_.back());
  targets_.pop_back();
}

AITargetRecord* AITargetSystem::Find(const ::Entity& entity) {
  for (AITargetRecord& record : targets_) {
    if (record.entity == &entity) return &record;
  }
  return nullptr;
}

// The index stays put after a removal, because RemoveAt has just moved another, still unchecked
// record into that place.
void AITargetSystem::OnEntityDestroyed(const ::Entity& entity) {
  for (size_t i = 0; i < targets_.size();) {
    if (targets_[i].entity == &entity) {
      RemoveAt(i);
    } else {
      ++i;
    }
  }
  TellAgentWhenQuiet();
}

// Must follow each change between an empty and a filled list. With targets the agent is told it is
// not quiet; without any, it is told the earlier of the two times at which the step has work
// again.
void AITargetSystem::TellAgentWhenQuiet() const {
  if (agent_ == nullptr) return;
  if (!targets_.empty()) {
    agent_->SetTargetsQuiet(false, kAILongAgoMs);
    return;
  }
  // The step's intervals pass when the clock is past these.
  const int64_t listDue = nextListTime_ + ai_target_step::kListIntervalMs;
  const int64_t updateDue = nextUpdateTime_ + ai_target_step::kUpdateIntervalMs;
  agent_->SetTargetsQuiet(true, std::min(listDue, updateDue));
}

void AITargetSystem::Simulate(float) { StepAs(*this); }

void AITargetSystem::DropOldNoises() {
  // A scan drops them, and the sight pass of the same step finds none
  // older unless a noise came in between.
  const int64_t now = NowMs();
  // One pass per clock value is enough; AddNoiseTo resets the mark so that a noise added at the
  // same time is still looked at.
  if (now == noisesDroppedAtMs_) return;
  noisesDroppedAtMs_ = now;
  if (oldestNoiseMs_ == kNoNoiseMs) return;
  const float maxAge = MaxNoiseAgeSeconds();
  // No noise is older than the oldest kept: while that one is young
  // enough, the records are not walked.
  if (!(SecondsSince(oldestNoiseMs_) > maxAge)) return;
  // The oldest time is gathered afresh from the noises that stay. Removing records elsewhere
  // leaves it too early at worst, which costs a needless walk but misses no old noise.
  int64_t oldest = kNoNoiseMs;
  for (AITargetRecord& record : targets_) {
    std::vector<AINoiseEvent>& noises = record.noises;
    for (size_t i = 0; i < noises.size();) {
      if (SecondsSince(noises[i].time) > maxAge) {
        if (i + 1 != noises.size()) noises[i] = noises.back();
        noises.pop_back();
      } else {
        oldest = std::min(oldest, noises[i].time);
        ++i;
      }
    }
  }
  oldestNoiseMs_ = oldest;
}

void AITargetSystem::OnDamage(float amount, ::Entity* source) {
  // A value that is not finite would stick in the running sum for good, so it is turned away here.
  if (source == nullptr || agent_ == nullptr || !std::isfinite(amount)) return;
  const uint64_t id = agent_->World().Perception().ObjectId(*source);
  for (AITargetRecord& record : targets_) {
    // The match is by object id, not by pointer as in Find. Damage from a source that is not yet
    // listed adds no record.
    if (agent_->World().Perception().ObjectId(*record.entity) == id) {
      record.damage += amount;
      return;
    }
  }
}

// Keeps at most kMaxNoises noises per target. When full, the weakest one gives way, unless half
// its weight still exceeds the new strength: against a weakest weight of 8, a new noise of 3 is
// dropped and one of 4 replaces it.
void AITargetSystem::AddNoiseTo(AITargetRecord& record, const AINoiseEvent& event) {
  std::vector<AINoiseEvent>& noises = record.noises;
  if (noises.size() > AITargetRecord::kMaxNoises - 1) {
    size_t weakest = 0;
    float weakestWeight = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < noises.size(); ++i) {
      // The weight falls by 0.5 % of the strength per second: strength 10 after 40 s weighs 8, and
      // after 200 s nothing.
      const float weight = noises[i].strength * (1.0f - SecondsSince(noises[i].time) * 0.005f);
      if (weight < weakestWeight) {
        weakestWeight = weight;
        weakest = i;
      }
    }
    if (weakestWeight * 0.5f > event.strength) return;
    if (weakest + 1 != noises.size()) noises[weakest] = noises.back();
    noises.pop_back();
  }
  noises.push_back(event);
  // DropOldNoises skips its walk on the strength of this minimum, so each stored noise has to
  // lower it.
  oldestNoiseMs_ = std::min(oldestNoiseMs_, event.time);
  noisesDroppedAtMs_ = kAILongAgoMs;
}

void AITargetSystem::AddNoise(const AINoiseEvent& event, ::Entity* source) {
  if (source == nullptr || agent_ == nullptr) return;
  if (AITargetRecord* record = Find(*source); record != nullptr) {
    AddNoiseTo(*record, event);
    return;
  }
  // Friends are turned away only here, where a new record would be made; a source already listed
  // gets its noise recorded whatever the event's team.
  if (agent_->IsFriendOfTeam(event.team)) return;
  AITargetRecord& record = targets_.emplace_back();
  record.entity = source;
  record.dynamic = 1;
  AddNoiseTo(record, event);
  TellAgentWhenQuiet();
}

// Returns the strength at which the agent hears the event, without storing the event. The loudest
// lasting noise among the known targets drowns part of it, then distance fades the rest. With a
// range of 20 to 120 m, a strength of 10 left after the drowning arrives from 70 m as 10 * (1 - 50
// / 100) = 5.
float AITargetSystem::AttenuateNoise(const AINoiseEvent& event) {
  if (agent_ == nullptr) return event.strength;
  const AIWorld& world = agent_->World();
  const AIPerception& perception = world.Perception();
  const AINoiseSystem& noiseSystem = world.NoiseSystem();
  const Vector3 here = agent_->GetPosition();
  const int64_t now = NowMs();
  float loudest = 0.0f;
  for (AITargetRecord& record : targets_) {
    // The dampening queries are made anew per target only after the interval; in between the
    // stored value counts, even if agent or target has moved.
    if (now - record.audibilityTime > ai_target_system::kAudibilityIntervalMs) {
      const Vector3 from = perception.Position(*record.entity);
      float audibility = perception.ContinuousNoiseAt(*record.entity, here);
      audibility = noiseSystem.CollisionDampening(from, record.entity, agent_->Character().AsEntity(), here,
                                                  audibility);
      record.audibility = noiseSystem.EnvironmentDampening(here, audibility);
      record.audibilityTime = now;
    }
    loudest = std::max(loudest, record.audibility);
  }
  float strength = std::max(0.0f, event.strength - loudest * noiseSystem.DampeningMultiplier());
  const AIAgentNoiseParams& ranges = agent_->Template().noise;
  const float minimum = event.params.shot ? ranges.rangeShotMin : ranges.rangeMin;
  float maximum = event.params.shot ? ranges.rangeShotMax : ranges.rangeMax;
  // Keeps the divisor of the fade above zero when the template's range is empty or reversed.
  if (!(maximum > minimum)) maximum = minimum + 1.0f;
  const float distance = (event.position - here).Size();
  if (distance > maximum) return 0.0f;
  if (distance > minimum) strength *= 1.0f - (distance - minimum) / (maximum - minimum);
  return strength;
}

// The pointer leads into the record's own noise list and holds only until that list changes. Of
// equally loud noises the first in the list wins.
const AINoiseEvent* AITargetSystem::LoudestNoise(const AITargetRecord& record, float window) const {
  const AINoiseEvent* loudest = nullptr;
  for (const AINoiseEvent& noise : record.noises) {
    if (SecondsSince(noise.time) < window && (loudest == nullptr || noise.strength > loudest->strength)) {
      loudest = &noise;
    }
  }
  return loudest;
}

// A target scores the larger of its vision strength and its loudest noise, each only if within its
// window: seen at 0.4 and heard at 0.7 gives 0.7.
const AITargetRecord* AITargetSystem::BestTarget(float seenWindow, float heardWindow, float* score) const {
  const AITargetRecord* best = nullptr;
  float bestScore = 0.0f;
  for (const AITargetRecord& record : targets_) {
    bool counts = false;
    float value = 0.0f;
    if (SecondsSince(record.lastSeenTime) < seenWindow) {
      counts = true;
      value = record.visionStrength;
    }
    if (const AINoiseEvent* noise = LoudestNoise(record, heardWindow); noise != nullptr) {
      counts = true;
      value = std::max(value, noise->strength);
    }
    // The flag is kept apart from the value so that a target perceived with strength 0 can still
    // be chosen. With none perceived the score is 0 and the result null.
    if (counts && (best == nullptr || value > bestScore)) {
      best = &record;
      bestScore = value;
    }
  }
  if (score != nullptr) *score = bestScore;
  return best;
}

const AITargetRecord* AITargetSystem::BestSeen(float window) const {
  const AITargetRecord* best = nullptr;
  for (const AITargetRecord& record : targets_) {
    if (!(SecondsSince(record.lastSeenTime) < window)) continue;
    // A recent sighting whose strength has dropped to zero does not count here, unlike in
    // BestTarget.
    if (!(record.visionStrength > std::numeric_limits<float>::min())) continue;
    if (best == nullptr || record.visionStrength > best->visionStrength) best = &record;
  }
  return best;
}

const AITargetRecord* AITargetSystem::LoudestHeard(float window) const {
  const AITargetRecord* best = nullptr;
  float bestStrength = 0.0f;
  for (const AITargetRecord& record : targets_) {
    const AINoiseEvent* noise = LoudestNoise(record, window);
    if (noise != nullptr && (best == nullptr || noise->strength > bestStrength)) {
      best = &record;
      bestStrength = noise->strength;
    }
  }
  return best;
}

std::optional<Vector3> AITargetSystem::BestPerceivedPosition(float seenWindow, float heardWindow) const {
  const AITargetRecord* seen = BestSeen(seenWindow);
  const AITargetRecord* heard = LoudestHeard(heardWindow);
  const AINoiseEvent* noise = heard != nullptr ? LoudestNoise(*heard, heardWindow) : nullptr;
  // Sight wins only when strictly stronger; on a tie the noise decides. Both answers are
  // remembered places, not where the target is now.
  if (seen != nullptr && (noise == nullptr || seen->visionStrength > noise->strength)) {
    return seen->lastSeenPosition;
  }
  if (noise != nullptr) return noise->position;
  return std::nullopt;
}

const AITargetRecord* AITargetSystem::Nearest() const { return NearestSeen(std::numeric_limits<float>::max()); }

const AITargetRecord* AITargetSystem::NearestSeen(float window) const {
  if (agent_ == nullptr) return nullptr;
  const AIPerception& perception = agent_->World().Perception();
  const Vector3 here = agent_->GetPosition();
  // The largest float stands for "no window". Without this case a target never seen, whose age is
  // infinite, would fail the test and Nearest would miss it.
  const bool anyTime = window == std::numeric_limits<float>::max();
  const AITargetRecord* best = nullptr;
  float bestSquared = std::numeric_limits<float>::infinity();
  for (const AITargetRecord& record : targets_) {
    if (!anyTime && !(SecondsSince(record.lastSeenTime) < window)) continue;
    const float squared = HorizontalDistanceSquared(perception.Position(*record.entity), here);
    if (squared < bestSquared) {
      bestSquared = squared;
      best = &record;
    }
  }
  return best;
}

// A target seen within the window wins over a heard one, however much closer the noise was.
// Otherwise the noise made nearest to the agent picks its maker.
std::optional<Vector3> AITargetSystem::NearestThreatPosition(float seenWindow, float heardWindow) const {
  if (agent_ == nullptr) return std::nullopt;
  const AIPerception& perception = agent_->World().Perception();
  if (const AITargetRecord* seen = NearestSeen(seenWindow); seen != nullptr) return perception.Position(*seen->entity);
  const Vector3 here = agent_->GetPosition();
  const AITargetRecord* owner = nullptr;
  float bestSquared = std::numeric_limits<float>::infinity();
  for (const AITargetRecord& record : targets_) {
    for (const AINoiseEvent& noise : record.noises) {
      if (!(SecondsSince(noise.time) < heardWindow)) continue;
      const float squared = HorizontalDistanceSquared(noise.position, here);
      if (squared < bestSquared) {
        bestSquared = squared;
        owner = &record;
      }
    }
  }
  if (owner == nullptr) return std::nullopt;
  // The answer is where the maker is now, not where it made the noise: one heard 10 m away that
  // has since gone 60 m off gives the far place.
  return perception.Position(*owner->entity);
}

}  // namespace zrn
