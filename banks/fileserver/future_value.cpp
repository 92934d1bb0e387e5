/*
 * Keeps EventPool's definition out of the header, whose templates manage with a forward
 * declaration and these functions.
 */
#include "banks/fileserver/future_value.h"

#include "core/jobs/event_pool.h"

EventPool& MakeFutureEventPool() {
  return *new EventPool();
}

std::unique_ptr<platform::Event> TakeFutureEvent(EventPool& pool) {
  return pool.Get();
}

void GiveBackFutureEvent(EventPool& pool, std::unique_ptr<platform::Event> event) {
  pool.Put(std::move(event));
}
