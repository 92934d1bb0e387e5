/*
 * Blocks threads in two ways: directly on a futex word for code with its own atomics, and through
 * a mutex and condition variable for Event and Semaphore. Those two test their state under the
 * mutex, so a Set or Release that comes just before a wait is not missed. ProcessWideBarrier works
 * apart from both and needs ProcessWideBarrierAvailable to have registered the process first.
 */
#include "platform/sync.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

namespace platform {
namespace {

template <typename Predicate>
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
             uint32_t timeoutMs, Predicate ready) {
  // kInfinite needs its own path: taken as milliseconds it would run out after about 49.7 days.
  if (timeoutMs == kInfinite) {
    condition.wait(lock, ready);
    return true;
  }
  return condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the kernel waits on the word itself");

uint32_t* WordAddress(const std::atomic<uint32_t>& word) {
  return reinterpret_cast<uint32_t*>(const_cast<std::atomic<uint32_t>*>(&word));
}

void Wake(std::atomic<uint32_t>& word, int count) {
  syscall(SYS_futex, WordAddress(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace

void WaitOnWord(const std::atomic<uint32_t>& word, uint32_t expected) {
  // EAGAIN (the word changed) and EINTR both return: the caller looks again.
  syscall(SYS_futex, WordAddress(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void WakeOneOnWord(std::atomic<uint32_t>& word) {
  Wake(word, 1);
}

void WakeAllOnWord(std::atomic<uint32_t>& word) {
  Wake(word, INT_MAX);
}

namespace {

int Membarrier(int command) {
  return static_cast<int>(syscall(__NR_membarrier, command, 0, 0));
}

}  // namespace

bool ProcessWideBarrierAvailable() {
  // The system's answer, the same for every caller.
  static const bool available = [] {
    const int commands = Membarrier(MEMBARRIER_CMD_QUERY);
    // The order matters: the kernel refuses the expedited barrier until the process has registered
    // for it, and registering is tried only when the query lists the command.
    return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
  }();
  return available;
}

void ProcessWideBarrier() {
  Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  // An auto-reset event lets one waiter through per signal, so one is woken; a manual-reset event
  // stays set and releases them all.
  if (autoReset_) {
    signalled_.notify_one();
  } else {
    signalled_.notify_all();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (!WaitFor(signalled_, lock, timeoutMs, [this] { return set_; })) return false;
  // The mutex is still held here, so no second waiter can consume the same signal.
  if (autoReset_) set_ = false;
  return true;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Semaphore::Release(int32_t count) {
  {
    std::lock_guard lock(mutex_);
    // Subtracting avoids an overflowing sum: with maximum 10 and count 8, releasing 3 is refused
    // (8 > 7) and releasing 2 passes.
    if (count <= 0 || count_ > maximum_ - count) return false;
    count_ += count;
  }
  available_.notify_all();
  return true;
}

bool Semaphore::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  if (!WaitFor(available_, lock, timeoutMs, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

bool Semaphore::TryWait() {
  std::lock_guard lock(mutex_);
  if (count_ <= 0) return false;
  --count_;
  return true;
}

}  // namespace platform
