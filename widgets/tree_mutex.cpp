#include "widgets/tree_mutex.h"

#include "platform/sync.h"

namespace zrn {

uintptr_t TreeMutex::ClaimBias(uintptr_t self) {
  uintptr_t found = kUnclaimed;
  const uintptr_t claim = platform::ProcessWideBarrierAvailable() ? self : kEnded;
  if (biasOwner_.compare_exchange_strong(found, claim, std::memory_order_acq_rel)) return claim;
  return found;
}

bool TreeMutex::EndBiasSlow(bool wait) {
  // The caller holds the lock underneath, so one thread at a time is here.
  if (biasOwner_.load(std::memory_order_relaxed) != kEnded) {
    ending_.store(true, std::memory_order_relaxed);
    // Each thread passes a full barrier: the owner's take either comes
    // after it and sees the flag, or its hold is visible below.
    platform::ProcessWideBarrier();
    biasOwner_.store(kEnded, std::memory_order_release);
  }
  while (biasHeld_.load(std::memory_order_acquire) != 0) {
    if (!wait) return false;
    platform::WaitOnWord(biasHeld_, 1);
  }
  return true;
}

void TreeMutex::WakeEnder() {
  platform::WakeAllOnWord(biasHeld_);
}

}  // namespace zrn
