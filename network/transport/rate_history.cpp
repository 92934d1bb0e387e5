#include "network/transport/rate_history.h"

#include <cstdint>

#include "network/transport/net_clock.h"

uint32_t TruncatedRate(double rate) {
  if (!(rate > 0.0)) return 0;
  if (rate >= static_cast<double>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(rate);
}

void OutgoingHistory::Reset(uint64_t now) {
  pairs_.fill(RatePair{now, 0});
  current_ = 0;
}

void OutgoingHistory::Record(uint64_t bytes, uint64_t time, uint64_t window) {
  RatePair& current = pairs_[current_];
  // A time before the current pair's (a caller's clock running behind)
  // counts into the current pair rather than breaking the time order.
  if (time <= current.time || time - current.time < window / kPairsPerWindow) {
    current.bytes += bytes;
    return;
  }
  const uint64_t total = current.bytes + bytes;
  current_ = (current_ + 1) % kPairs;
  pairs_[current_] = RatePair{time, total};
}

uint32_t OutgoingHistory::Rate(uint64_t window, uint64_t now) const {
  const RatePair& current = pairs_[current_];
  // The oldest pair (right after the current one) is skipped: it is about
  // to be overwritten.
  int index = (current_ + 2) % kPairs;
  while (index != current_ && current.time - pairs_[index].time > window) {
    index = (index + 1) % kPairs;
  }
  if (index == current_) index = (current_ + kPairs - 1) % kPairs;
  const RatePair& from = pairs_[index];
  if (now <= from.time) return 0;
  return TruncatedRate(static_cast<double>(current.bytes - from.bytes) * 1e6 /
                       static_cast<double>(now - from.time));
}

void AcknowledgedHistory::Reset(uint64_t now, uint64_t initialRate, uint64_t window) {
  pairs_.fill(RatePair{TimeBefore(now, window), 0});
  pairs_[0] = RatePair{now, initialRate * window / 1000000};
  current_ = 0;
}

void AcknowledgedHistory::Add(uint64_t bytes, uint64_t time) {
  RatePair& current = pairs_[current_];
  if (static_cast<uint32_t>(time - current.time) < kPairSpan) {
    current.bytes += bytes;
    return;
  }
  const uint64_t total = current.bytes + bytes;
  current_ = Next(current_);
  pairs_[current_] = RatePair{time, total};
}

uint32_t AcknowledgedHistory::Rate(uint64_t window) const {
  if (window == 0) return 0;
  const RatePair& current = pairs_[current_];
  // Signed: the window may reach back before the clock's zero.
  const int64_t start = static_cast<int64_t>(current.time) - static_cast<int64_t>(window);
  const int oldestIndex = Next(current_);
  const RatePair& oldest = pairs_[oldestIndex];
  if (static_cast<int64_t>(oldest.time) > start) {
    if (current.time <= oldest.time) return 0;
    return TruncatedRate(static_cast<double>(current.bytes - oldest.bytes) * 1e6 /
                         static_cast<double>(current.time - oldest.time));
  }
  // The pair that straddles the window's start counts in proportion to the
  // part of its span inside the window.
  int index = Next(oldestIndex);
  int before = oldestIndex;
  while (index != current_ && static_cast<int64_t>(pairs_[index].time) <= start) {
    before = index;
    index = Next(index);
  }
  const RatePair& inside = pairs_[index];
  const RatePair& outside = pairs_[before];
  const double span = static_cast<double>(inside.time - outside.time);
  const double straddling =
      span > 0.0 ? static_cast<double>(inside.bytes - outside.bytes) *
                       (static_cast<double>(inside.time) - static_cast<double>(start)) / span
                 : 0.0;
  return TruncatedRate((straddling + static_cast<double>(current.bytes - inside.bytes)) * 1e6 /
                       static_cast<double>(window));
}
