#pragma once
// An agent's perception of its targets: the entities it has seen, heard or
// been hurt by, with when and where each was last seen, how strongly, the
// damage each did and the noises each made. Twice a second it refreshes
// what the agent sees, every two seconds it scans for new candidates and
// forgets old targets. The base is registered as "Simple"; the game's
// target systems refine its sight.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_noise_event.h"
#include "ai/agent/ai_perception.h"
#include "core/math/vector3.h"

class Entity;
class ParamEntry;

namespace zrn {

class AIAgent;
class AIWorld;

// Long ago: every interval has passed since then.
inline constexpr int64_t kAILongAgoMs = std::numeric_limits<int64_t>::min() / 2;

class AITargetSystemData {
 public:
  virtual ~AITargetSystemData() = default;
  // "dynamicTargetRetentionDuration" and "maxTargetNoiseAge".
  virtual void Load(const ParamEntry& targetClass, AIWorld& world);

  int32_t typeId = -1;
  float dynamicTargetRetentionDuration = 30.0f;
  float maxTargetNoiseAge = 200.0f;
};

struct AITargetRecord {
  static constexpr size_t kMaxNoises = 11;

  // What every step reads of every record comes first, so that a step
  // over many records reads one cache line of each.
  ::Entity* entity = nullptr;
  // The entity as the last step found it.
  AIEntityView view;
  // 1 when known only from noise.
  int32_t dynamic = 0;
  float visionStrength = 0.0f;
  int64_t lastCheckTime = kAILongAgoMs;
  int64_t lastSeenTime = kAILongAgoMs;
  Vector3 lastSeenPosition;
  float damage = 0.0f;
  std::vector<AINoiseEvent> noises;
  int64_t audibilityTime = kAILongAgoMs;
  float audibility = 0.0f;
};

// The target records by entity for one scan: open addressing over record
// indices, kept at most half full. The first record of an entity stays.
class AIEntityIndex {
 public:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();
  // Empty, with room for that many records.
  void Reset(size_t most);
  void Insert(const std::vector<AITargetRecord>& records, size_t index);
  size_t Find(const std::vector<AITargetRecord>& records, const ::Entity* entity) const;

 private:
  size_t SlotOf(const ::Entity* entity) const;

  // Record indices; -1 for an empty slot.
  std::vector<int32_t> slots_;
  size_t mask_ = 0;
};

class AITargetSystem {
 public:
  using Entry = AIFactoryEntry<AITargetSystem, AITargetSystemData>;

  virtual ~AITargetSystem() = default;
  // The base's own entry, "Simple".
  virtual const Entry* GetFactoryEntry() const;
  virtual void SetAgent(AIAgent* agent) { agent_ = agent; }
  virtual void SetData(const AITargetSystemData* data) { data_ = data; }
  // The range within which the record's entity can be seen from the eye.
  virtual float GetVisionRange(const AITargetRecord&, const Vector3&, const Vector3&) const { return 100.0f; }
  // No answer of GetVisionRange exceeds it, so that a target farther away
  // is not put to the cone tests.
  virtual float VisionRangeBound() const { return std::numeric_limits<float>::infinity(); }
  // Whether a target at that squared distance from the agent lies within
  // its vision range; a class whose range has several parts may leave out
  // the tests that cannot matter at that distance.
  virtual bool InVisionRange(const AITargetRecord& record, const Vector3& eye, const Vector3& direction,
                             float distanceSquared) const {
    const float range = GetVisionRange(record, eye, direction);
    return distanceSquared < range * range;
  }
  virtual float GetCandidateRadius() const { return 150.0f; }
  virtual float CalcVisionStrength(const AITargetRecord&) const { return 1.0f; }
  virtual bool IsVisibleExtra(const AITargetRecord&, const Vector3&, const Vector3&) const { return true; }
  // Around each sight pass over the records, so that what is the same for
  // every target (the weather, the night) is read once per pass.
  virtual void BeginSightPass() {}
  virtual void EndSightPass() {}
  // Inline: asked for every candidate and record of every list work.
  virtual bool IsValidCandidate(const ::Entity&, const AIEntityView& view) const {
    if (!view.free) return false;
    if (!view.person) return true;
    if (ServerRunningNow() && !view.playingPlayer) return false;
    return !view.inVehicle;
  }
  virtual bool MustDrop(const ::Entity&, const AIEntityView& view) const {
    if (!view.person) return false;
    if (view.inVehicle) return true;
    return ServerRunningNow() && !view.playingPlayer;
  }

  // The agent's step: list work every 2 s, sight every 0.4 s. A game's
  // target system runs the same step with its own hooks bound at compile
  // time (see StepAs), so that no hook is a virtual call per target.
  virtual void Simulate(float dt);
  void OnDamage(float amount, ::Entity* source);
  // The event's strength as this agent hears it.
  float AttenuateNoise(const AINoiseEvent& event);
  void AddNoise(const AINoiseEvent& event, ::Entity* source);
  // The entity's record goes at once.
  void OnEntityDestroyed(const ::Entity& entity);
  bool HasTarget() const { return !targets_.empty(); }

  // Queries; windows in seconds, distances horizontal.
  const AITargetRecord* BestTarget(float seenWindow, float heardWindow, float* score = nullptr) const;
  const AITargetRecord* BestSeen(float window) const;
  const AINoiseEvent* LoudestNoise(const AITargetRecord& record, float window) const;
  const AITargetRecord* LoudestHeard(float window) const;
  std::optional<Vector3> BestPerceivedPosition(float seenWindow, float heardWindow) const;
  const AITargetRecord* Nearest() const;
  const AITargetRecord* NearestSeen(float window) const;
  std::optional<Vector3> NearestThreatPosition(float seenWindow, float heardWindow) const;

  const std::vector<AITargetRecord>& Targets() const { return targets_; }
  AITargetRecord* Find(const ::Entity& entity);
  const Vector3& EyePosition() const { return eyePosition_; }
  const Vector3& EyeDirection() const { return eyeDirection_; }
  AIAgent* Agent() const { return agent_; }

  static const Entry& SimpleEntry();

 protected:
  // The step with the hooks of Self, a final class deriving from this one
  // (or this class itself, whose hooks then stay virtual); defined in
  // "ai/agent/ai_target_system_step.h".
  template <class Self>
  void StepAs(Self& self);

  int64_t NowMs() const;
  // Whether the server runs; read once per step during one.
  bool ServerRunningNow() const { return stepServerRunning_ >= 0 ? stepServerRunning_ != 0 : ServerRunningFresh(); }
  bool ServerRunningFresh() const;
  float SecondsSince(int64_t time) const;
  float RetentionSeconds() const { return data_ != nullptr ? data_->dynamicTargetRetentionDuration : 30.0f; }
  float MaxNoiseAgeSeconds() const { return data_ != nullptr ? data_->maxTargetNoiseAge : 200.0f; }

  AIAgent* agent_ = nullptr;
  const AITargetSystemData* data_ = nullptr;

 private:
  void RemoveAt(size_t index);
  template <class Self>
  void PruneAs(Self& self, const AIPerception& perception, int64_t now);
  template <class Self>
  void ScanAs(Self& self, const AIPerception& perception);
  void DropOldNoises();
  template <class Self>
  void UpdateVisibilityAs(Self& self, const AIPerception& perception, int64_t now);
  void AddNoiseTo(AITargetRecord& record, const AINoiseEvent& event);
  // Tells the agent whether there are records and, with none, until when
  // the step has nothing to do.
  void TellAgentWhenQuiet() const;

  std::vector<AITargetRecord> targets_;
  AIEntityIndex scanIndex_;
  // The records a sight pass puts to the line test, by index.
  std::vector<uint32_t> sightTested_;
  int64_t nextListTime_ = kAILongAgoMs;
  int64_t nextUpdateTime_ = kAILongAgoMs;
  int64_t noisesDroppedAtMs_ = kAILongAgoMs;
  // No record's noise is older; kNoNoiseMs while none was kept.
  static constexpr int64_t kNoNoiseMs = std::numeric_limits<int64_t>::max();
  int64_t oldestNoiseMs_ = kNoNoiseMs;
  // 1 or 0 during a step, -1 outside one.
  int8_t stepServerRunning_ = -1;
  Vector3 eyeDirection_{0.0f, 0.0f, 1.0f};
  Vector3 eyePosition_;
};

using AITargetSystemRegistry = AIClassRegistry<AITargetSystem, AITargetSystemData>;

}  // namespace zrn
