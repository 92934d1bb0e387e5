#pragma once
// How often each player may send the messages that fan out to others or
// make the server's own player work: a token bucket per player and kind.

#include <array>
#include <cstdint>
#include <map>

enum class PlayerRateKind : uint8_t { Chat, Sound, ScriptRpc };

class PlayerRateLimits {
 public:
  struct Rule {
    double perSecond;
    double burst;
  };
  static constexpr std::array<Rule, 3> kRules{{{5.0, 10.0}, {5.0, 5.0}, {50.0, 50.0}}};

  // Whether the player may send one more now; takes a token when so.
  bool Allow(int32_t player, PlayerRateKind kind, uint64_t nowMs);
  void RemovePlayer(int32_t player) { buckets_.erase(player); }

 private:
  struct Bucket {
    double tokens = -1.0;  // full on first use
    uint64_t lastMs = 0;
  };
  std::map<int32_t, std::array<Bucket, kRules.size()>> buckets_;
};
