#pragma once
// A reader/writer spin lock on one 32-bit word: readers add 1;
// a writer first adds 0xFFFFFF (new readers now wait), waits for the readers
// to leave and then owns the word as 0x1000000.

#include <atomic>
#include <cstdint>
#include <thread>

// A spinning waiter's pause: brief at first, then yielding, since the owner
// may have been preempted and needs the core to finish.
inline void SpinBackoff(unsigned spins) {
  if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else {
    std::this_thread::yield();
  }
}

// An exclusive spin lock for sections of a few instructions that never
// call out: taking it is one atomic exchange, leaving it a plain store.
// Meets BasicLockable, for std::lock_guard.
class SpinLock {
 public:
  void lock() {
    for (unsigned spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins) {
      while (held_.load(std::memory_order_relaxed)) SpinBackoff(spins++);
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

class SharedSpinLock {
 public:
  void LockShared() {
    for (unsigned spins = 0;; ++spins) {
      uint32_t word = word_.load(std::memory_order_relaxed);
      if (word <= kMaxReaders &&
          word_.compare_exchange_weak(word, word + 1, std::memory_order_acquire,
                                      std::memory_order_relaxed)) {
        return;
      }
      SpinBackoff(spins);
    }
  }
  void UnlockShared() { word_.fetch_sub(1, std::memory_order_release); }

  void Lock() {
    for (unsigned spins = 0;; ++spins) {
      uint32_t word = word_.load(std::memory_order_relaxed);
      if (word <= kMaxReaders &&
          word_.compare_exchange_weak(word, word + kWriterWaiting, std::memory_order_acquire,
                                      std::memory_order_relaxed)) {
        break;
      }
      SpinBackoff(spins);
    }
    for (unsigned spins = 0;; ++spins) {
      uint32_t expected = kWriterWaiting;
      if (word_.compare_exchange_weak(expected, kWriterOwns, std::memory_order_acquire,
                                      std::memory_order_relaxed)) {
        return;
      }
      SpinBackoff(spins);
    }
  }
  void Unlock() { word_.exchange(0, std::memory_order_release); }

 private:
  static constexpr uint32_t kMaxReaders = 0xFFFFFE;
  static constexpr uint32_t kWriterWaiting = 0xFFFFFF;
  static constexpr uint32_t kWriterOwns = 0x1000000;

  std::atomic<uint32_t> word_{0};
};

class ExclusiveSpinGuard {
 public:
  explicit ExclusiveSpinGuard(SharedSpinLock& lock) : lock_(lock) { lock_.Lock(); }
  ~ExclusiveSpinGuard() { lock_.Unlock(); }
  ExclusiveSpinGuard(const ExclusiveSpinGuard&) = delete;
  ExclusiveSpinGuard& operator=(const ExclusiveSpinGuard&) = delete;

 private:
  SharedSpinLock& lock_;
};

class SharedSpinGuard {
 public:
  explicit SharedSpinGuard(SharedSpinLock& lock) : lock_(lock) { lock_.LockShared(); }
  ~SharedSpinGuard() { lock_.UnlockShared(); }
  SharedSpinGuard(const SharedSpinGuard&) = delete;
  SharedSpinGuard& operator=(const SharedSpinGuard&) = delete;

 private:
  SharedSpinLock& lock_;
};
