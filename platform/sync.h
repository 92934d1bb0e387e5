#pragma once
// Synchronisation primitives with the semantics the engine expects of the
// Windows ones: a recursive critical section, manual- and auto-reset events
// and a counting semaphore.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Timeout value meaning "wait until signalled".
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// Sleeping on a 32-bit word, for waits built on atomics: WaitOnWord sleeps
// while the word still holds `expected` and returns when woken (possibly
// spuriously: callers look again); the Wake calls wake sleepers on the same
// word. Unlike std::atomic::wait, the sleep is entered at once, without
// rounds of yielding the processor first: callers spin themselves where it
// pays.
void WaitOnWord(const std::atomic<uint32_t>& word, uint32_t expected);
void WakeOneOnWord(std::atomic<uint32_t>& word);
void WakeAllOnWord(std::atomic<uint32_t>& word);

// Makes every running thread of the process pass a full memory barrier, so
// that a lock's rare side can order against a common side that uses only
// plain loads and stores and compiler fences. Available is asked once and
// registers the process; where it is false, Barrier must not be relied on.
bool ProcessWideBarrierAvailable();
void ProcessWideBarrier();

class CriticalSection {
 public:
  CriticalSection() = default;
  // Enter tries again this many times, pausing between tries, before it
  // sleeps: for a lock that threads handing work to each other hold for a
  // few microseconds at a time, where sleeping and being woken costs more
  // than the wait.
  explicit CriticalSection(int spinCount) : spinCount_(spinCount) {}
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() {
    if (mutex_.try_lock()) return;
    for (int spins = 0; spins < spinCount_; ++spins) {
      PauseForSpin();
      if (mutex_.try_lock()) return;
    }
    mutex_.lock();
  }
  bool TryEnter() { return mutex_.try_lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  static void PauseForSpin() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::recursive_mutex mutex_;
  const int spinCount_ = 0;
};

// The spin count of the locks that the file server's threads hand work
// through (about 50 microseconds of tries on a current processor).
inline constexpr int kHandOffSpinCount = 2000;

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : section_(section) { section_.Enter(); }
  ~ScopedLock() { section_.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& section_;
};

enum class EventReset { Manual, Auto };

class Event {
 public:
  explicit Event(EventReset reset, bool initiallySet = false)
      : autoReset_(reset == EventReset::Auto), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when the event was signalled within the timeout (milliseconds);
  // an auto-reset event is reset by the wait that consumed it.
  bool Wait(uint32_t timeoutMs = kInfinite);
  bool IsSet() const;

 private:
  const bool autoReset_;
  bool set_;
  mutable std::mutex mutex_;
  std::condition_variable signalled_;
};

class Semaphore {
 public:
  Semaphore(int32_t initialCount, int32_t maximumCount)
      : count_(initialCount), maximum_(maximumCount) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds to the count; false (and nothing added) when it would pass the maximum.
  bool Release(int32_t count = 1);
  bool Wait(uint32_t timeoutMs = kInfinite);
  // Takes one from the count when it is above zero, without waiting.
  bool TryWait();

 private:
  int32_t count_;
  const int32_t maximum_;
  std::mutex mutex_;
  std::condition_variable available_;
};

}  // namespace platform
