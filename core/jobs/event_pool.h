#pragma once
// A lock-free pool of reusable manual-reset events, so that short waits do
// not create and destroy an event each time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/sync.h"

class EventPool {
 public:
  static constexpr int kSlotCount = 256;

  EventPool() = default;
  ~EventPool();
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // A reset manual-reset event: a pooled one, or a new one when none is.
  std::unique_ptr<platform::Event> Get();
  // Gives an event back; it is closed when every slot is taken.
  void Put(std::unique_ptr<platform::Event> event);

  // The number of events waiting in the pool.
  int PooledCount() const;

 private:
  std::array<std::atomic<platform::Event*>, kSlotCount> slots_{};
  std::atomic<int64_t> highWater_{0};
};
