/*
 * Keeps a failure count and a lockout end for each key. Fail updates them and bounds the table,
 * Succeed erases them, and the two queries only read. As the queries are const and erase nothing,
 * they test a record's age themselves.
 */
#include "network/server/admin_login_guard.h"

#include <algorithm>

bool AdminLoginGuard::IsLockedOut(std::span<const std::string> keys, uint64_t nowMs) const {
  for (const std::string& key : keys) {
    const auto found = records_.find(key);
    if (found != records_.end() && Remembered(found->second, nowMs) &&
        nowMs < found->second.lockedUntilMs) {
      return true;
    }
  }
  return false;
}

void AdminLoginGuard::Fail(std::span<const std::string> keys, uint64_t nowMs) {
  // Expired records go before counting, so a key whose last failure is an hour old starts again at
  // one.
  Forget(nowMs);
  for (const std::string& key : keys) {
    Record& record = records_[key];
    ++record.failures;
    record.lastFailureMs = nowMs;
    if (record.failures < kFailuresBeforeLockout) continue;
    // 10 s, 20 s, 40 s, ... : the shift stops once the cap is passed.
    const int32_t doublings = std::min(record.failures - kFailuresBeforeLockout, 16);
    // The third failure gives 0 doublings and 10000 ms, the eighth 5 and 320000 ms; the ninth
    // would give 640000 ms and is cut to 600000.
    record.lockedUntilMs = nowMs + std::min(kFirstLockoutMs << doublings, kLongestLockoutMs);
  }
  while (records_.size() > kMaxKeys) {
    const auto oldest =
        std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
          return a.second.lastFailureMs < b.second.lastFailureMs;
        });
    records_.erase(oldest);
  }
}

void AdminLoginGuard::Succeed(std::span<const std::string> keys) {
  for (const std::string& key : keys) records_.erase(key);
}

int32_t AdminLoginGuard::Failures(const std::string& key, uint64_t nowMs) const {
  const auto found = records_.find(key);
  return found != records_.end() && Remembered(found->second, nowMs) ? found->second.failures : 0;
}

void AdminLoginGuard::Forget(uint64_t nowMs) {
  std::erase_if(records_, [&](const auto& entry) { return !Remembered(entry.second, nowMs); });
}
