#include "banks/fileserver/future_value.h"

#include "core/jobs/event_pool.h"

EventPool& FutureEventPool() {
  // Futures may still be answered while static objects are destroyed, so
  // the pool is never destroyed.
  static EventPool* const pool = new EventPool();
  return *pool;
}

std::unique_ptr<platform::Event> TakeFutureEvent() {
  return FutureEventPool().Get();
}

void GiveBackFutureEvent(std::unique_ptr<platform::Event> event) {
  FutureEventPool().Put(std::move(event));
}
