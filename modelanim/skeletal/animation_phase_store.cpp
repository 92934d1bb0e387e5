/*
 * Maps phase numbers to the phases held in a ring that may cover only part of the animation and
 * may run past its last phase back to phase 0. An evaluation picks its ring with RingFor, then
 * Resolve pulls both phase numbers into that window and fetches them through At.
 */
#include "modelanim/skeletal/animation_phase_store.h"

#include <algorithm>

AnimationPhaseRing& AnimationRTBufferCopyOnWrite::CopyForWriting() {
  Ref<Holder> copy = new Holder;
  if (holder_) copy->ring = holder_->ring;
  holder_ = copy;
  return holder_->ring;
}

const AnimationPhaseRing& AnimationPhaseStore::RingFor(
    const AnimationRTBufferCopyOnWrite* buffer) const {
  if (limited && buffer != nullptr && buffer->Ring() != nullptr && !buffer->Ring()->Empty())
    return *buffer->Ring();
  return ring;
}

void AnimationPhaseStore::Resolve(const AnimationPhaseRing& window, bool looped,
                                  int32_t& previous, int32_t& next, const AnimationRTPhase*& a,
                                  const AnimationRTPhase*& b) const {
  if (ring.Empty() || window.Empty() || count <= 0) {
    previous = next = 0;
    a = b = first.Get();
    return;
  }
  const int32_t begin = window.firstHeld;
  const int32_t size = window.Size();
  const int32_t end = begin + size - 1;
  const int32_t lastBeforeWrap = std::min(end, count - 1);
  // With count 10, firstHeld 8 and four slots, end is 11: phases 8 and 9 are held before the wrap,
  // 0 and 1 after it, so lastBeforeWrap is 9 and lastWrapped is 1.
  const int32_t lastWrapped = end >= count ? end - count : -1;
  if (previous >= begin) {
    if (previous > lastBeforeWrap) previous = lastBeforeWrap;
  } else if (previous > lastWrapped) {
    previous = 0;
  }
  if (next == 0 || next >= begin) {
    if (next > lastBeforeWrap) next = looped ? 0 : lastBeforeWrap;
  } else if (next > lastWrapped) {
    next = begin;
  }
  a = At(window, previous);
  b = At(window, next);
  if (a == nullptr) a = first.Get();
  if (b == nullptr) b = first.Get();
}

int32_t AnimationPhaseStore::SlotOf(const AnimationPhaseRing& window, int32_t k) const {
  const int32_t size = window.Size();
  int32_t slot = window.ringStart + k - window.firstHeld;
  // In that window phase 1 lies past the wrap: 1 - 8 + 10 puts it three slots after ringStart.
  if (k < window.firstHeld) slot += count;
  slot %= size;
  return slot < 0 ? slot + size : slot;
}

bool AnimationPhaseStore::Holds(const AnimationPhaseRing& window, int32_t k) const {
  if (k < 1 || window.Empty() || k >= count) return false;
  const int32_t end = window.firstHeld + window.Size() - 1;
  if (k >= window.firstHeld) return k <= end;
  return k <= end - count;
}

const AnimationRTPhase* AnimationPhaseStore::At(const AnimationPhaseRing& window, int32_t k) const {
  if (k == 0) return first.Get();
  if (!Holds(window, k)) return nullptr;
  return window.phases[SlotOf(window, k)].Get();
}

// The offsets stay, because a binarized file is loaded again from offsets[0].
void AnimationPhaseStore::DropFurther() {
  ring = AnimationPhaseRing();
  limited = false;
  count = first ? 1 : 0;
}
