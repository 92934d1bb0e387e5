/*
 * Keeps a token bucket per player, refilled by elapsed time up to the burst.
 */
#include "network/server/request_rate_limit.h"

#include <algorithm>

bool RequestRateLimit::Allow(int32_t player, uint64_t nowMs) {
  auto [entry, added] = buckets_.try_emplace(player);
  Bucket& bucket = entry->second;
  if (added) {
    bucket.tokens = burst_;
    bucket.lastMs = nowMs;
  }
  // Time that steps back adds nothing; the test also keeps the unsigned difference from wrapping.
  if (nowMs > bucket.lastMs) {
    bucket.tokens = std::min(
        burst_, bucket.tokens + static_cast<double>(nowMs - bucket.lastMs) * perSecond_ / 1000.0);
    bucket.lastMs = nowMs;
  }
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}
