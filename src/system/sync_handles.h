#pragma once
// The engine's event and semaphore handles: thin owners of the platform's
// primitives with the call names the engine uses.

#include <cstdint>
#include <memory>

#include "platform/sync.h"

namespace zrn {

class EventHandle {
 public:
  EventHandle(bool manualReset, bool initiallySet)
      : event_(manualReset ? platform::EventReset::Manual : platform::EventReset::Auto,
               initiallySet) {}
  platform::Event& Get() { return event_; }

 private:
  platform::Event event_;
};

class SemaphoreHandle {
 public:
  SemaphoreHandle(int32_t initialCount, int32_t maximumCount)
      : semaphore_(initialCount, maximumCount) {}
  platform::Semaphore& Get() { return semaphore_; }

 private:
  platform::Semaphore semaphore_;
};

std::unique_ptr<EventHandle> CreateEventHandle(bool manualReset, bool initiallySet);
// Auto-reset, not set.
std::unique_ptr<EventHandle> CreateEventAutoReset();
std::unique_ptr<SemaphoreHandle> CreateSemaphoreHandle(int32_t initialCount, int32_t maximumCount);

void SetEventHandle(EventHandle& event);
void ResetEventHandle(EventHandle& event);
// A count of 0 does nothing; false when the count would pass the maximum.
bool ReleaseSemaphoreHandle(SemaphoreHandle& semaphore, int32_t count);
// Without time-out; true when signalled. A wait consumes an auto-reset
// event's signal or one count of a semaphore.
bool WaitHandle(EventHandle& event);
bool WaitHandle(SemaphoreHandle& semaphore);
bool WaitHandleTimeout(EventHandle& event, uint32_t milliseconds);
bool WaitHandleTimeout(SemaphoreHandle& semaphore, uint32_t milliseconds);
// A wait with a zero time-out.
bool IsHandleSignalled(EventHandle& event);
bool IsHandleSignalled(SemaphoreHandle& semaphore);

}  // namespace zrn
