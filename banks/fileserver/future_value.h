#pragma once
// A value that another thread delivers later; readers wait for it. The event
// a reader waits on is borrowed from a pool for as long as someone may still
// wait, so that the many short-lived answers of the asynchronous file server
// do not each create and destroy one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/profiler/profiler.h"
#include "core/ref_count.h"
#include "platform/sync.h"

// The answer of a command that delivers nothing but its completion.
struct WaitableVoid {};

struct _fileServerHandle;
struct PosQIStreamBuffer;

// The profiler's name of a wait, by kind of value.
template <class T>
inline constexpr const char* kFutureWaitName = "FutureValue::GetResult";
template <>
inline constexpr const char* kFutureWaitName<_fileServerHandle*> =
    "FutureValue<struct _fileServerHandle *>::GetResult";
template <>
inline constexpr const char* kFutureWaitName<bool> = "FutureValue<bool>::GetResult";
template <>
inline constexpr const char* kFutureWaitName<intptr_t> = "FutureValue<void *>::GetResult";
template <>
inline constexpr const char* kFutureWaitName<uint64_t> = "FutureValue<unsigned __int64>::GetResult";
template <>
inline constexpr const char* kFutureWaitName<PosQIStreamBuffer> =
    "FutureValue<struct PosQIStreamBuffer>::GetResult";
template <>
inline constexpr const char* kFutureWaitName<WaitableVoid> =
    "FutureValue<struct WaitableVoid>::GetResult";

class EventPool;
// A new pool for the events of one kind of future. Futures may still be
// answered while static objects are destroyed, so a pool is never destroyed.
EventPool& MakeFutureEventPool();
std::unique_ptr<platform::Event> TakeFutureEvent(EventPool& pool);
void GiveBackFutureEvent(EventPool& pool, std::unique_ptr<platform::Event> event);

// Each kind of value keeps its own pool, so that the file server's many
// short answers and the renderer's buffer futures do not contend for the
// same slots.
template <class T>
EventPool& FutureEventPool() {
  static EventPool& pool = MakeFutureEventPool();
  return pool;
}

template <class T>
class FutureValue : public RefCount {
 public:
  FutureValue() : event_(TakeFutureEvent(FutureEventPool<T>())) {}
  // A value known at once needs no event.
  explicit FutureValue(T value) : value_(std::move(value)), state_(kEventReturned) {
    ready_.store(true, std::memory_order_release);
  }
  ~FutureValue() override {
    if (state_.load(std::memory_order_acquire) >= 0)
      GiveBackFutureEvent(FutureEventPool<T>(), std::move(event_));
  }
  FutureValue(const FutureValue&) = delete;
  FutureValue& operator=(const FutureValue&) = delete;

  // Once, by the thread that produces the value.
  void SetResult(T value) {
    value_ = std::move(value);
    ready_.store(true, std::memory_order_release);
    // The setter counts as a user of the event while it signals it, so a
    // reader woken early cannot hand the event back under its hands.
    if (!Enter()) return;
    event_->Set();
    Leave();
  }
  bool IsReady() const { return ready_.load(std::memory_order_acquire); }
  // How many callers hold the event now (waiting, or the setter signalling).
  int32_t EventUsers() const {
    const int32_t users = state_.load(std::memory_order_acquire);
    return users < 0 ? 0 : users;
  }
  // Waits for the value and returns it.
  T GetResult() {
    if (!IsReady() && Enter()) {
      // Only a real wait is profiled; a known value returns at once.
      ProfilerScope scope("FutureValue_GetResult", kFutureWaitName<T>);
      event_->Wait();
      Leave();
    }
    return value_;
  }

 private:
  static constexpr int32_t kEventReturned = INT32_MIN;

  // Registers a user of the event; false once the event has gone back.
  bool Enter() {
    if (state_.fetch_add(1, std::memory_order_acq_rel) >= 0) return true;
    state_.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  // The last user after the value has arrived gives the event back.
  void Leave() {
    if (state_.fetch_sub(1, std::memory_order_acq_rel) != 1 || !IsReady()) return;
    int32_t idle = 0;
    if (state_.compare_exchange_strong(idle, kEventReturned, std::memory_order_acq_rel))
      GiveBackFutureEvent(FutureEventPool<T>(), std::move(event_));
  }

  T value_{};
  std::atomic<bool> ready_{false};
  std::unique_ptr<platform::Event> event_;
  // Users of the event; kEventReturned once it is back in the pool.
  std::atomic<int32_t> state_{0};
};
