#include "widgets/tree_mutex.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/sync.h"

namespace zrn {
namespace {

int TreeMembarrier(int command) {
  return static_cast<int>(syscall(__NR_membarrier, command, 0, 0));
}

// Whether the process can make every one of its threads pass a full
// barrier, registered for it on the first ask. The answer is the system's,
// the same for every lock, so it is asked once.
bool TreeBarrierAvailable() {
  static const bool available = [] {
    const int commands = TreeMembarrier(MEMBARRIER_CMD_QUERY);
    return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           TreeMembarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
  }();
  return available;
}

}  // namespace

uintptr_t TreeMutex::ClaimBias(uintptr_t self) {
  uintptr_t found = kUnclaimed;
  const uintptr_t claim = TreeBarrierAvailable() ? self : kEnded;
  if (biasOwner_.compare_exchange_strong(found, claim, std::memory_order_acq_rel)) return claim;
  return found;
}

bool TreeMutex::EndBiasSlow(bool wait) {
  // The caller holds the lock underneath, so one thread at a time is here.
  if (biasOwner_.load(std::memory_order_relaxed) != kEnded) {
    ending_.store(true, std::memory_order_relaxed);
    // Each thread passes a full barrier: the owner's take either comes
    // after it and sees the flag, or its hold is visible below.
    TreeMembarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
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
