#pragma once
// A spin lock in one 32-bit word. 0 is free; an exclusive holder first adds
// kPending (which also waits out any shared holders counted below it), then
// turns the word into kHeld once it is the only one left.

#include <sched.h>

#include <atomic>
#include <cstdint>

namespace zrn {

class SpinWord {
 public:
  void Lock() {
    for (int spins = 0;; Backoff(spins)) {
      uint32_t value = word_.load(std::memory_order_relaxed);
      if (value < kPending &&
          word_.compare_exchange_weak(value, value + kPending, std::memory_order_acquire)) {
        break;
      }
    }
    for (int spins = 0;; Backoff(spins)) {
      uint32_t expected = kPending;
      if (word_.compare_exchange_weak(expected, kHeld, std::memory_order_acquire)) return;
    }
  }

  void Unlock() { word_.store(0, std::memory_order_release); }

 private:
  static constexpr uint32_t kPending = 0xFFFFFF;
  static constexpr uint32_t kHeld = 0x1000000;

  static void Backoff(int& spins) {
    // Spin briefly, then give the processor to the holder: with more threads
    // than cores the holder may not be running.
    if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      sched_yield();
    }
  }

  std::atomic<uint32_t> word_{0};
};

// Holds a spin word for its lifetime.
class SpinWordLock {
 public:
  explicit SpinWordLock(SpinWord& word) : word_(word) { word_.Lock(); }
  ~SpinWordLock() { word_.Unlock(); }
  SpinWordLock(const SpinWordLock&) = delete;
  SpinWordLock& operator=(const SpinWordLock&) = delete;

 private:
  SpinWord& word_;
};

}  // namespace zrn
