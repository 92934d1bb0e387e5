#pragma once
// How much voice the server relays for one player, and the counters of
// what it refused, reported once per period.

#include <atomic>
#include <cstdint>
#include <mutex>

struct VoiceRelayLimits {
  uint32_t messagesPerSecond = 64;
  uint32_t bytesPerSecond = 32 * 1024;
  // Refusals are reported a little after the first one, so that a burst
  // makes one line, and then at most once per period.
  uint64_t reportGatherMicroseconds = 1'000'000;
  uint64_t reportPeriodMicroseconds = 60'000'000;
};

// One player's budget in the current second. Only the thread that delivers
// the player's channel spends it; the lock keeps a second thread (a
// reconnected channel) from tearing it.
class VoiceRateBudget {
 public:
  // True when a message of `bytes` bytes still fits this second.
  bool Spend(uint64_t nowMicroseconds, uint32_t bytes, const VoiceRelayLimits& limits) {
    std::lock_guard guard(lock_);
    const uint64_t second = nowMicroseconds / 1'000'000;
    if (second != second_) {
      second_ = second;
      messages_ = 0;
      bytes_ = 0;
    }
    if (messages_ + 1 > limits.messagesPerSecond || bytes_ + bytes > limits.bytesPerSecond) return false;
    ++messages_;
    bytes_ += bytes;
    return true;
  }

 private:
  std::mutex lock_;
  uint64_t second_ = UINT64_MAX;
  uint32_t messages_ = 0;
  uint64_t bytes_ = 0;
};

struct VoiceRelayCounters {
  std::atomic<uint64_t> relayedCopies{0};
  std::atomic<uint64_t> refused{0};
  std::atomic<uint64_t> overLimit{0};
  // When the first refusal since the last report came; 0 when none did.
  std::atomic<uint64_t> firstUnreported{0};
  // What the last report covered, and when it was made (0: never).
  std::mutex reportLock;
  uint64_t reportedRefused = 0;
  uint64_t reportedOverLimit = 0;
  uint64_t lastReport = 0;
};
