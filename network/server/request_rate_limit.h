#pragma once
// How many requests a player may send: a bucket per player that refills at
// a steady rate up to a burst, on the server's clock.

#include <cstdint>
#include <map>

class RequestRateLimit {
 public:
  RequestRateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

  // Whether one more request of the player is allowed at `nowMs`.
  bool Allow(int32_t player, uint64_t nowMs);
  void Forget(int32_t player) { buckets_.erase(player); }

 private:
  struct Bucket {
    double tokens = 0.0;
    uint64_t lastMs = 0;
  };
  double perSecond_;
  double burst_;
  std::map<int32_t, Bucket> buckets_;
};
