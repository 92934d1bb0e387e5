#pragma once
// The script context's lock. It is recursive (natives that scripts call run
// scripts again) and taken on every call from the engine into scripts, so
// its common cases are cheap: a thread entering again compares the owner
// and counts, a first entry nobody contends is one atomic exchange of the
// state word, and only a thread that finds the lock held sleeps.

#include <atomic>
#include <cstdint>

#include "platform/sync.h"

namespace zrn {

class ContextLock {
 public:
  ContextLock() = default;
  ContextLock(const ContextLock&) = delete;
  ContextLock& operator=(const ContextLock&) = delete;

  void Enter() {
    const uintptr_t self = Self();
    // Only this thread ever stores its own mark, so reading it means it
    // holds the lock.
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    uint32_t free = kFree;
    if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
      WaitForLock();
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }

  bool TryEnter() {
    const uintptr_t self = Self();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    uint32_t free = kFree;
    if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
      return false;
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }

  // Called by the holder only, once per Enter.
  void Leave() {
    if (--depth_ != 0) return;
    owner_.store(0, std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) {
      platform::WakeOneOnWord(state_);
    }
  }

 private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kHeld = 1;
  static constexpr uint32_t kHeldWithSleepers = 2;
  // Tries about a microsecond before sleeping: engine calls hold the lock
  // for about as long.
  static constexpr int kSpins = 100;

  void WaitForLock() {
    for (int spin = 0; spin < kSpins; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      uint32_t free = kFree;
      if (state_.load(std::memory_order_relaxed) == kFree &&
          state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
        return;
      }
    }
    // From here on the state says a thread may sleep, so the leaving
    // holder wakes one; the thread that takes the lock keeps that mark.
    while (state_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree) {
      platform::WaitOnWord(state_, kHeldWithSleepers);
    }
  }

  // A mark of the calling thread: the address of its own thread-local.
  static uintptr_t Self() {
    static thread_local char mark;
    return reinterpret_cast<uintptr_t>(&mark);
  }

  std::atomic<uint32_t> state_{kFree};
  std::atomic<uintptr_t> owner_{0};
  // Entries of the holder; only the holder reads or writes it.
  uint32_t depth_ = 0;
};

class ContextLockGuard {
 public:
  explicit ContextLockGuard(ContextLock& lock) : lock_(lock) { lock_.Enter(); }
  ~ContextLockGuard() { lock_.Leave(); }
  ContextLockGuard(const ContextLockGuard&) = delete;
  ContextLockGuard& operator=(const ContextLockGuard&) = delete;

 private:
  ContextLock& lock_;
};

}  // namespace zrn
