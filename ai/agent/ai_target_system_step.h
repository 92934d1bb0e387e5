#pragma once
// The target system's step as a template over the class whose hooks it
// calls. The base instantiates it with itself, its hooks then virtual; a
// final game target system instantiates it with its own class, so that
// the hooks asked for every target of every agent (range, cone, strength,
// candidate tests) are bound at compile time and inlined into the loops.

#include <algorithm>
#include <limits>
#include <new>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "core/math/vector3.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace ai_target_step {

inline constexpr int64_t kListIntervalMs = 2000;
inline constexpr int64_t kUpdateIntervalMs = 400;
inline constexpr int64_t kSightTestIntervalMs = 2000;
inline constexpr float kForgetUnseenSeconds = 10.0f;

// Seconds from the time to now; infinite for "long ago".
inline float SecondsBetween(int64_t time, int64_t now) {
  if (time <= kAILongAgoMs) return std::numeric_limits<float>::infinity();
  return static_cast<float>(now - time) * 0.001f;
}

inline int64_t JitterMs(float seconds) { return static_cast<int64_t>(RandomFloat() * seconds * 1000.0f); }

}  // namespace ai_target_step

template <class Self>
void AITargetSystem::StepAs(Self& self) {
  if (agent_ == nullptr) return;
  const AIPerception& perception = agent_->World().Perception();
  const int64_t now = NowMs();
  stepServerRunning_ = perception.ServerRunning() ? 1 : 0;
  {
    const ProfilerScope scope("Target_List", "zrn::AITargetSystem::AdvanceTime");
    for (size_t i = 0; i < targets_.size();) {
      // A person climbing into a vehicle is attached to it: gone at once.
      AITargetRecord& record = targets_[i];
      // Made in place: an assignment would copy the answer through the
      // stack, which the loop over every record of every agent then waits
      // on (the answer's small stores cannot feed the copy's wide loads).
      ::new (static_cast<void*>(&record.view)) AIEntityView(perception.Describe(*record.entity));
      if (!record.view.free || (record.view.person && record.view.inVehicle)) {
        RemoveAt(i);
      } else {
        ++i;
      }
    }
    if (now - nextListTime_ > ai_target_step::kListIntervalMs) {
      PruneAs(self, perception, now);
      ScanAs(self, perception);
      nextListTime_ = now + ai_target_step::JitterMs(0.2f);
    }
  }
  const ProfilerScope scope("Update_Targets", "zrn::AITargetSystem::AdvanceTime");
  if (now - nextUpdateTime_ > ai_target_step::kUpdateIntervalMs) {
    DropOldNoises();
    UpdateVisibilityAs(self, perception, now);
    nextUpdateTime_ = now + ai_target_step::JitterMs(0.1f);
  }
  stepServerRunning_ = -1;
  TellAgentWhenQuiet();
}

template <class Self>
void AITargetSystem::PruneAs(Self& self, const AIPerception&, int64_t now) {
  using ai_target_step::SecondsBetween;
  const float radius = self.GetCandidateRadius();
  const float radiusSquared = radius * radius;
  const float retention = RetentionSeconds();
  const Vector3 here = agent_->GetPosition();
  for (size_t i = 0; i < targets_.size();) {
    const AITargetRecord& record = targets_[i];
    bool remove = false;
    if (record.dynamic != 0 && !record.view.hasBoosts) {
      remove = std::none_of(record.noises.begin(), record.noises.end(), [&](const AINoiseEvent& noise) {
        return SecondsBetween(noise.time, now) < retention;
      });
    } else {
      const bool far = HorizontalDistanceSquared(record.view.position, here) > radiusSquared;
      remove = (far && SecondsBetween(record.lastSeenTime, now) >= ai_target_step::kForgetUnseenSeconds) ||
               self.MustDrop(*record.entity, record.view);
    }
    if (remove) {
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

template <class Self>
void AITargetSystem::ScanAs(Self& self, const AIPerception& perception) {
  AICandidateList candidates;
  CollectTargetCandidates(perception, agent_->GetPosition(), self.GetCandidateRadius(), candidates);
  const ::Entity* const own = agent_->Character().AsEntity();
  const AIWorld& world = agent_->World();
  const int32_t ownTeam = agent_->GetTeam();
  const size_t known = targets_.size();
  // A record is one entity's only record. The candidates mostly come in
  // the order of the records the last scans made of them, so each is
  // first compared with the record after the last one met; only when that
  // fails are the records filed by entity (records made by this scan then
  // join them), so that a candidate is looked up instead of compared with
  // every record.
  size_t expected = 0;
  bool indexed = false;
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    ::Entity& candidate = *candidates.At(i);
    if (&candidate == own) continue;
    size_t index = AIEntityIndex::kNone;
    if (expected < known && targets_[expected].entity == &candidate) {
      index = expected++;
    } else {
      if (!indexed) {
        scanIndex_.Reset(known + static_cast<size_t>(candidates.Count()));
        for (size_t r = 0; r < targets_.size(); ++r) scanIndex_.Insert(targets_, r);
        indexed = true;
      }
      index = scanIndex_.Find(targets_, &candidate);
      if (index != AIEntityIndex::kNone && index < known) expected = index + 1;
    }
    if (index >= known && index != AIEntityIndex::kNone) continue;
    const bool recorded = index != AIEntityIndex::kNone;
    // A record's view was read at the start of this step.
    // Read in place: a copy through the stack waits on the answer's
    // stores.
    AIEntityView described;
    if (!recorded) ::new (static_cast<void*>(&described)) AIEntityView(perception.Describe(candidate));
    const AIEntityView& view = recorded ? targets_[index].view : described;
    if (view.dead || !self.IsValidCandidate(candidate, view)) continue;
    if (world.IsFriend(ownTeam, view.team)) continue;
    if (recorded) {
      targets_[index].dynamic = 0;
      continue;
    }
    AITargetRecord& record = targets_.emplace_back();
    record.entity = &candidate;
    record.view = view;
    if (indexed) scanIndex_.Insert(targets_, targets_.size() - 1);
  }
  DropOldNoises();
}

template <class Self>
void AITargetSystem::UpdateVisibilityAs(Self& self, const AIPerception& perception, int64_t now) {
  const Matrix4 body = agent_->Character().Transform();
  const Vector3 here = body.position;
  const int32_t bone = agent_->HeadLookBone();
  if (bone == -1) {
    eyeDirection_ = body.orientation.Direction();
    eyePosition_ = here + Vector3{0.0f, 0.5f, 0.0f};
  } else {
    const Matrix4 head = agent_->GetBoneTransform(bone);
    eyeDirection_ = head.orientation.Direction();
    eyePosition_ = head.position;
  }
  if (eyeDirection_.SquaredSize() > 0.0f) eyeDirection_.Normalize();
  ::Entity* const own = agent_->Character().AsEntity();
  const float bound = self.VisionRangeBound();
  const float boundSquared = bound * bound;
  const Vector3 eye = eyePosition_;
  const Vector3 direction = eyeDirection_;
  self.BeginSightPass();
  // Every record's view was read at the start of this step, or made by
  // its scan. First the records due for a line test are picked without a
  // branch on what the tests answer (whether a target is in view is as
  // likely as not, a guess a branch would miss every other target), then
  // their lines are tested in the records' order.
  sightTested_.resize(targets_.size());
  size_t tested = 0;
  for (size_t i = 0; i < targets_.size(); ++i) {
    const AITargetRecord& record = targets_[i];
    if (record.dynamic != 0 && !record.view.hasBoosts) continue;
    if (record.view.dead) continue;
    // The sight tests below answer from the record alone: a record whose
    // line was tested lately is passed over before them.
    if (now - record.lastCheckTime <= ai_target_step::kSightTestIntervalMs) continue;
    const Vector3 position = record.view.position;
    const float distanceSquared = (position - here).SquaredSize();
    const bool inView = (distanceSquared < boundSquared) & self.InVisionRange(record, eye, direction, distanceSquared) &
                        self.IsVisibleExtra(record, direction, position - eye);
    sightTested_[tested] = static_cast<uint32_t>(i);
    tested += inView ? 1 : 0;
  }
  for (size_t t = 0; t < tested; ++t) {
    AITargetRecord& record = targets_[sightTested_[t]];
    const Vector3 position = record.view.position;
    record.lastCheckTime = now;
    AILineOfSightRequest request;
    request.ignoreA = own;
    request.ignoreB = record.entity;
    request.start = eye;
    request.end = position + Vector3{0.0f, 1.5f, 0.0f};
    LineOfSight(perception, request);
    if (request.blocked) continue;
    record.lastSeenTime = now;
    record.lastSeenPosition = position;
    record.visionStrength = self.CalcVisionStrength(record);
  }
  self.EndSightPass();
}

}  // namespace zrn
