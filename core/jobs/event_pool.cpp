#include "core/jobs/event_pool.h"

EventPool::~EventPool() {
  // Every slot, not only those below the high-water count: a Put racing with
  // a Get that lowers the count can leave an event above it.
  for (auto& slot : slots_) delete slot.exchange(nullptr);
}

std::unique_ptr<platform::Event> EventPool::Get() {
  const int64_t count = highWater_.load();
  for (int64_t i = 0; i < count && i < kSlotCount; ++i) {
    platform::Event* const event = slots_[i].exchange(nullptr);
    if (event == nullptr) continue;
    if (i + 1 == count) {
      int64_t expected = count;
      highWater_.compare_exchange_strong(expected, count - 1);
    }
    event->Reset();
    return std::unique_ptr<platform::Event>(event);
  }
  return std::make_unique<platform::Event>(platform::EventReset::Manual, false);
}

void EventPool::Put(std::unique_ptr<platform::Event> event) {
  if (event == nullptr) return;
  for (int64_t i = 0; i < kSlotCount; ++i) {
    platform::Event* expected = nullptr;
    if (!slots_[i].compare_exchange_strong(expected, event.get())) continue;
    event.release();
    int64_t count = highWater_.load();
    while (count < i + 1 && !highWater_.compare_exchange_weak(count, i + 1)) {
    }
    return;
  }
  // Every slot is taken: the event is closed as it goes out of scope.
}

int EventPool::PooledCount() const {
  int pooled = 0;
  for (const auto& slot : slots_) pooled += slot.load() != nullptr ? 1 : 0;
  return pooled;
}
