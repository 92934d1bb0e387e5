#pragma once
// The transport's only source of time: unsigned 64-bit microseconds.

#include <atomic>
#include <cstdint>

// `now` - `span`, or 0 when the clock has not run that long.
inline uint64_t TimeBefore(uint64_t now, uint64_t span) {
  return now > span ? now - span : 0;
}

class NetClock {
 public:
  virtual ~NetClock() = default;
  virtual uint64_t NowMicroseconds() const = 0;
};

// Microseconds of the program's performance clock.
class PerformanceNetClock final : public NetClock {
 public:
  uint64_t NowMicroseconds() const override;
};

// A clock that moves only when told to; any thread may read it.
class ManualNetClock final : public NetClock {
 public:
  explicit ManualNetClock(uint64_t start = 0) : now_(start) {}
  uint64_t NowMicroseconds() const override { return now_.load(std::memory_order_acquire); }
  void Advance(uint64_t microseconds) { now_.fetch_add(microseconds, std::memory_order_acq_rel); }
  void Set(uint64_t microseconds) { now_.store(microseconds, std::memory_order_release); }

 private:
  std::atomic<uint64_t> now_;
};

// The performance clock, shared by every real peer.
const NetClock& SystemNetClock();
