#pragma once
// The two byte histories a channel's bandwidth control measures rates
// over: the bytes it handed to the socket, and the bytes the other side
// acknowledged. Each is a ring of (time, cumulative bytes) pairs; bytes
// that come close together share a pair, so a ring spans a few seconds
// however busy the channel is.
//
// Rates are computed in double precision and truncated to whole bytes per
// second, saturating at the largest 32-bit value.

#include <array>
#include <cstdint>

// `rate` truncated to a whole number, 0 below zero and the largest 32-bit
// value above it.
uint32_t TruncatedRate(double rate);

struct RatePair {
  uint64_t time = 0;
  uint64_t bytes = 0;  // cumulative
};

class OutgoingHistory {
 public:
  static constexpr int kPairs = 128;
  // A pair covers this fraction of the outgoing window.
  static constexpr uint64_t kPairsPerWindow = 248;

  void Reset(uint64_t now);
  // `bytes` handed to the socket at `time`; `window` is the outgoing
  // window the rate is usually taken over.
  void Record(uint64_t bytes, uint64_t time, uint64_t window);
  // Bytes per second over about the last `window` microseconds, at `now`.
  uint32_t Rate(uint64_t window, uint64_t now) const;

 private:
  std::array<RatePair, kPairs> pairs_{};
  int current_ = 0;
};

class AcknowledgedHistory {
 public:
  static constexpr int kPairs = 32;
  static constexpr uint32_t kPairSpan = 100000;

  // Starts as if `initialRate` had been acknowledged steadily over the last
  // `window`, so that a fresh channel reports exactly that rate.
  void Reset(uint64_t now, uint64_t initialRate, uint64_t window);
  void Add(uint64_t bytes, uint64_t time);
  // Bytes per second over the `window` that ends at the newest pair.
  uint32_t Rate(uint64_t window) const;

 private:
  int Next(int index) const { return (index + 1) % kPairs; }

  std::array<RatePair, kPairs> pairs_{};
  int current_ = 0;
};
