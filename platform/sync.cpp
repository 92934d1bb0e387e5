#include "platform/sync.h"

#include <chrono>

namespace platform {
namespace {

template <typename Predicate>
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
             uint32_t timeoutMs, Predicate ready) {
  if (timeoutMs == kInfinite) {
    condition.wait(lock, ready);
    return true;
  }
  return condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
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

}  // namespace platform
