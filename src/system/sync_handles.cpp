/*
 * Builds each handle on the heap for the caller to own and forwards every later call to the
 * platform primitive inside it. Events and semaphores share the wait calls through overloads that
 * differ only in the time-out passed on.
 */
#include "src/system/sync_handles.h"

namespace zrn {

std::unique_ptr<EventHandle> CreateEventHandle(bool manualReset, bool initiallySet) {
  return std::make_unique<EventHandle>(manualReset, initiallySet);
}

std::unique_ptr<EventHandle> CreateEventAutoReset() {
  return CreateEventHandle(false, false);
}

std::unique_ptr<SemaphoreHandle> CreateSemaphoreHandle(int32_t initialCount, int32_t maximumCount) {
  return std::make_unique<SemaphoreHandle>(initialCount, maximumCount);
}

void SetEventHandle(EventHandle& event) {
  event.Get().Set();
}

void ResetEventHandle(EventHandle& event) {
  event.Get().Reset();
}

bool ReleaseSemaphoreHandle(SemaphoreHandle& semaphore, int32_t count) {
  // Answered before the platform is reached, so releasing nothing succeeds even on a full
  // semaphore.
  if (count == 0) return true;
  return semaphore.Get().Release(count);
}

bool WaitHandle(EventHandle& event) {
  return event.Get().Wait(platform::kInfinite);
}

bool WaitHandle(SemaphoreHandle& semaphore) {
  return semaphore.Get().Wait(platform::kInfinite);
}

bool WaitHandleTimeout(EventHandle& event, uint32_t milliseconds) {
  return event.Get().Wait(milliseconds);
}

bool WaitHandleTimeout(SemaphoreHandle& semaphore, uint32_t milliseconds) {
  return semaphore.Get().Wait(milliseconds);
}

// Asking takes the signal: after one set of an auto-reset event, a first call returns true and a
// second false.
bool IsHandleSignalled(EventHandle& event) {
  return event.Get().Wait(0);
}

bool IsHandleSignalled(SemaphoreHandle& semaphore) {
  return semaphore.Get().Wait(0);
}

}  // namespace zrn
