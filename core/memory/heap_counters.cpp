#include "core/memory/heap_counters.h"

namespace heap_counters_detail {
namespace {

constexpr int kOwnedSlots = 256;

Slot gOwnedSlots[kOwnedSlots];

constinit Slot gSharedSlot{.values = {}, .claimed{false}, .shared = true};

Slot& SharedSlot() {
  return gSharedSlot;
}

// Gives the thread's slot back when the thread ends; counts made after that
// (by later thread-exit destructors) go to the shared slot.
struct SlotRelease {
  Slot* slot = nullptr;
  ~SlotRelease() {
    tSlot = &SharedSlot();
    if (slot != nullptr) slot->claimed.store(false, std::memory_order_release);
  }
};
thread_local SlotRelease tRelease;

}  // namespace

constinit thread_local Slot* tSlot = nullptr;

Slot* ClaimSlot() {
  for (Slot& slot : gOwnedSlots) {
    bool expected = false;
    if (!slot.claimed.load(std::memory_order_relaxed) &&
        slot.claimed.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      tRelease.slot = &slot;
      return tSlot = &slot;
    }
  }
  return tSlot = &SharedSlot();
}

}  // namespace heap_counters_detail

int64_t HeapCounterValue(HeapCounter counter) {
  using namespace heap_counters_detail;
  const int index = static_cast<int>(counter);
  int64_t sum = SharedSlot().values[index].load(std::memory_order_relaxed);
  for (const Slot& slot : gOwnedSlots) sum += slot.values[index].load(std::memory_order_relaxed);
  return sum;
}
