#pragma once
// The phases of an animation in memory: the first phase, always held, and
// the further phases, all of them or, for a long streamed animation, a
// window of them used as a ring. Users of a streamed animation may keep a
// window of their own (AnimationRTBufferCopyOnWrite).

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/bone_transform.h"

class QIStream;
class Skeleton;

// One phase: a compressed, parent-relative transform per animation bone.
class AnimationRTPhase : public RefCount {
 public:
  // Reads one source phase of boneCount entries and returns its time;
  // time 0 and no transforms ("Broken animation file") when the data ends.
  float LoadSource(QIStream& in, const Skeleton& skeleton, int32_t boneCount,
                   const AutoArray<int32_t>& boneMap, bool reversed);
  // Moves each animated bone's translation to its pivot's animated place.
  void ApplyPivots(const Skeleton& skeleton, const AutoArray<int32_t>& boneMap);

  // Indexed by animation bone.
  AutoArray<BoneTransform> transforms;
};

// A window of further phases: the slot of the oldest one and its phase.
struct AnimationPhaseRing {
  AutoArray<Ref<AnimationRTPhase>> phases;
  int32_t ringStart = 0;
  // The phase number in the oldest slot; 1 when nothing streams.
  int32_t firstHeld = 1;

  bool Empty() const { return phases.Empty(); }
  int32_t Size() const { return phases.Size(); }
};

// A caller's own window over a streamed animation, shared until it moves:
// every move of the window makes a fresh copy first.
class AnimationRTBufferCopyOnWrite {
 public:
  // Null while the caller has no window of its own.
  const AnimationPhaseRing* Ring() const { return holder_ ? &holder_->ring : nullptr; }
  // Replaces the holder by a copy of it (an empty one without a holder)
  // and returns the copy, which nobody else shares.
  AnimationPhaseRing& CopyForWriting();

 private:
  class Holder : public RefCount {
   public:
    AnimationPhaseRing ring;
  };
  Ref<Holder> holder_;
};

class AnimationPhaseStore {
 public:
  // The ring of an evaluation: the caller's window when the store is
  // limited and the window holds phases, else the store's own.
  const AnimationPhaseRing& RingFor(const AnimationRTBufferCopyOnWrite* buffer) const;
  // Moves the previous and next phases of an evaluation into the ring's
  // window (the first phase stands in when no further phase is held) and
  // returns both phases.
  void Resolve(const AnimationPhaseRing& ring, bool looped, int32_t& previous, int32_t& next,
               const AnimationRTPhase*& a, const AnimationRTPhase*& b) const;
  // Whether phase k ≥ 1 lies in the ring's window.
  bool Holds(const AnimationPhaseRing& ring, int32_t k) const;
  // Phase k of the ring's window; the first phase for 0; null outside.
  const AnimationRTPhase* At(const AnimationPhaseRing& ring, int32_t k) const;
  // The ring slot of phase k ≥ 1 of the window.
  int32_t SlotOf(const AnimationPhaseRing& ring, int32_t k) const;
  // Drops every further phase.
  void DropFurther();

  // File position of phase k + 1 of a binarized file; -1 while not known.
  AutoArray<int64_t> offsets;
  Ref<AnimationRTPhase> first;
  AnimationPhaseRing ring;
  // All phases of the file the store stands for.
  int32_t count = 0;
  // Not every further phase fits: the ring is a streamed window.
  bool limited = false;
};
