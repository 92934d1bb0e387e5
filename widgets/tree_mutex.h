#pragma once
// The widget tree's recursive lock, in the standard lockable form that
// std::lock_guard and std::unique_lock take.
//
// Tree operations nest deeply (an append takes the lock in the list, the
// child link, the layout and the event), so nested takes are the common
// case: the holder takes it again with a compare and a count. Nearly every
// take comes from one thread, the one building and laying out the tree, so
// the lock is biased toward the first thread that takes it: that thread
// takes and releases it with plain stores and loads, no atomic
// read-modify-write. The first take by any other thread ends the bias for
// good (a process-wide memory barrier makes the owner's plain stores
// visible, then it waits for the owner's hold to end); from then on every
// thread takes the script context's lock underneath, which makes an
// uncontended take one atomic exchange and lets a waiting thread sleep.
// Where the system offers no such barrier there is no bias.

#include <atomic>
#include <cstdint>

#include "src/script/vm/context_lock.h"

namespace zrn {

class TreeMutex {
 public:
  TreeMutex() = default;
  TreeMutex(const TreeMutex&) = delete;
  TreeMutex& operator=(const TreeMutex&) = delete;

  void lock() {
    const uintptr_t self = Self();
    // Only this thread ever stores its own mark, so reading it means it
    // holds the lock.
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    if (!EnterBiased(self)) {
      lock_.Enter();
      EndBias();
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  bool try_lock() {
    const uintptr_t self = Self();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!EnterBiased(self)) {
      if (!lock_.TryEnter()) return false;
      if (!TryEndBias()) {
        lock_.Leave();
        return false;
      }
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  // Only by the holder.
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(0, std::memory_order_relaxed);
    if (biasedHold_) {
      biasedHold_ = false;
      LeaveBiased();
    } else {
      lock_.Leave();
    }
  }

 private:
  // The bias owner's mark before anyone took the lock, and once the bias ended.
  static constexpr uintptr_t kUnclaimed = 0;
  static constexpr uintptr_t kEnded = 1;

  // The bias owner's take; false for any other thread, or once the bias is
  // ending, and the caller takes the lock underneath.
  bool EnterBiased(uintptr_t self) {
    uintptr_t bias = biasOwner_.load(std::memory_order_relaxed);
    if (bias == kUnclaimed) bias = ClaimBias(self);
    if (bias != self) return false;
    // The owner reads its own last release; a thread that came after an
    // owner that ended, and was given its mark, reads that thread's.
    if (biasHeld_.load(std::memory_order_acquire) != 0) return false;
    biasHeld_.store(1, std::memory_order_relaxed);
    // Against the compiler only: the thread ending the bias makes this
    // store visible, and the flag below, with its process-wide barrier.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!ending_.load(std::memory_order_relaxed)) {
      biasedHold_ = true;
      return true;
    }
    LeaveBiased();
    return false;
  }

  void LeaveBiased() {
    biasHeld_.store(0, std::memory_order_release);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (ending_.load(std::memory_order_relaxed)) WakeEnder();
  }

  // The first thread to take the lock owns the bias, if the system has the
  // barrier that ending it needs.
  uintptr_t ClaimBias(uintptr_t self);
  // Called holding the lock underneath: ends the bias if it is still on,
  // waiting for the owner's hold to end. TryEndBias does not wait: false
  // while the owner still holds (the bias has ended all the same).
  void EndBias() {
    if (!BiasOver()) EndBiasSlow(true);
  }
  bool TryEndBias() { return BiasOver() || EndBiasSlow(false); }
  bool BiasOver() const {
    return biasOwner_.load(std::memory_order_acquire) == kEnded &&
           biasHeld_.load(std::memory_order_acquire) == 0;
  }
  bool EndBiasSlow(bool wait);
  void WakeEnder();

  // A mark of the calling thread: the address of its own thread-local.
  static uintptr_t Self() {
    static thread_local char mark;
    return reinterpret_cast<uintptr_t>(&mark);
  }

  std::atomic<uintptr_t> owner_{0};
  // Entries of the holder, and whether its outermost take was the biased
  // one; only the holder reads or writes them.
  uint32_t depth_ = 0;
  bool biasedHold_ = false;
  std::atomic<uintptr_t> biasOwner_{kUnclaimed};
  // 1 while the bias owner holds the lock by the bias; written by it alone.
  std::atomic<uint32_t> biasHeld_{0};
  // Set once by the thread ending the bias, before its barrier.
  std::atomic<bool> ending_{false};
  ContextLock lock_;
};

}  // namespace zrn
