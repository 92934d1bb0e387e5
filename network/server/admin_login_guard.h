#pragma once
// The failed administrator logins, counted per key (an observed address,
// a platform-verified uid) so that reconnecting under a new player id
// starts nothing afresh. The third failure of a key locks it out for
// 10 s; each further failure doubles the lockout, up to 10 minutes. A key
// is forgotten an hour after its last failure, and a success clears the
// keys it came with. The table holds a bounded number of keys: past the
// bound the key whose last failure is oldest goes first.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

class AdminLoginGuard {
 public:
  static constexpr int32_t kFailuresBeforeLockout = 3;
  static constexpr uint64_t kFirstLockoutMs = 10000;
  static constexpr uint64_t kLongestLockoutMs = 600000;
  static constexpr uint64_t kMemoryMs = 3600000;
  static constexpr size_t kMaxKeys = 4096;

  // Whether any of the keys is locked out at `nowMs`.
  bool IsLockedOut(std::span<const std::string> keys, uint64_t nowMs) const;
  // One failure for each key.
  void Fail(std::span<const std::string> keys, uint64_t nowMs);
  void Succeed(std::span<const std::string> keys);
  // The failures a key has to its name (0 once forgotten).
  int32_t Failures(const std::string& key, uint64_t nowMs) const;

 private:
  struct Record {
    int32_t failures = 0;
    uint64_t lastFailureMs = 0;
    uint64_t lockedUntilMs = 0;
  };
  bool Remembered(const Record& record, uint64_t nowMs) const {
    return nowMs - record.lastFailureMs < kMemoryMs;
  }
  void Forget(uint64_t nowMs);

  std::map<std::string, Record> records_;
};
