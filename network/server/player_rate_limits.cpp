/*
 * Limits message rates with token buckets that refill by elapsed time.
 */
#include "network/server/player_rate_limits.h"

#include <algorithm>

bool PlayerRateLimits::Allow(int32_t player, PlayerRateKind kind, uint64_t nowMs) {
  const auto index = static_cast<size_t>(kind);
  const Rule& rule = kRules[index];
  Bucket& bucket = buckets_[player][index];
  // Negative tokens mark an unused bucket; spending never goes below zero. An empty chat bucket
  // regains one token in 200 ms.
  if (bucket.tokens < 0.0) {
    bucket.tokens = rule.burst;
  } else if (nowMs > bucket.lastMs) {
    const double refill = static_cast<double>(nowMs - bucket.lastMs) * rule.perSecond / 1000.0;
    bucket.tokens = std::min(rule.burst, bucket.tokens + refill);
  }
  bucket.lastMs = std::max(bucket.lastMs, nowMs);
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}
