#pragma once
// The byte and block counters of the global allocator. Every allocation and
// free changes them, on every thread, so a thread adds to a slot of its own
// with plain stores (no locked instruction, no cache line shared with other
// threads) and a read sums the slots. A slot outlives its thread: the next
// thread to claim it goes on from its values, so the sums stay exact. Threads
// beyond the slots, and a thread past its own end, share one slot changed
// with atomic additions.

#include <atomic>
#include <cstdint>

enum class HeapCounter : int {
  ProgramTableBytes,  // usable bytes of the blocks the program's table holds
  AllocatedBytes,     // usable bytes of the blocks MemAlloc handed out
  AllocatedBlocks,    // the number of those blocks
};

namespace heap_counters_detail {

inline constexpr int kCounters = 3;

// Two cache lines per slot, as processors fetch lines in pairs: neighbouring
// slots belong to threads on other cores. Only the thread that claimed an
// owned slot writes its values; readers only load them.
struct alignas(128) Slot {
  std::atomic<int64_t> values[kCounters] = {};
  std::atomic<bool> claimed{false};
  bool shared = false;
};

extern constinit thread_local Slot* tSlot;
Slot* ClaimSlot();

inline void Add(Slot* slot, int counter, int64_t delta) {
  std::atomic<int64_t>& value = slot->values[counter];
  if (slot->shared) {
    value.fetch_add(delta, std::memory_order_relaxed);
  } else {
    value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
  }
}

inline void AddOwned(Slot* slot, int counter, int64_t delta) {
  std::atomic<int64_t>& value = slot->values[counter];
  value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

inline Slot* ThreadSlot() {
  Slot* const slot = tSlot;
  return slot != nullptr ? slot : ClaimSlot();
}

}  // namespace heap_counters_detail

// Adds the three deltas at once, in the order of HeapCounter. Every MemAlloc
// and MemFree calls it, so it is always inlined: left to itself the compiler
// makes it a call that saves and restores registers around three additions.
[[gnu::always_inline]] inline void AddHeapCounters(int64_t tableBytes, int64_t allocatedBytes, int64_t allocatedBlocks) {
  using namespace heap_counters_detail;
  Slot* const slot = ThreadSlot();
  if (!slot->shared) [[likely]] {
    AddOwned(slot, 0, tableBytes);
    AddOwned(slot, 1, allocatedBytes);
    AddOwned(slot, 2, allocatedBlocks);
    return;
  }
  Add(slot, 0, tableBytes);
  Add(slot, 1, allocatedBytes);
  Add(slot, 2, allocatedBlocks);
}

inline void AddHeapCounter(HeapCounter counter, int64_t delta) {
  using namespace heap_counters_detail;
  Add(ThreadSlot(), static_cast<int>(counter), delta);
}

// The sum over every thread; exact once the threads that change it are quiet.
int64_t HeapCounterValue(HeapCounter counter);
