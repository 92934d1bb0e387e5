#pragma once
// The network manager's lock over the pool, the sessions and the process's
// session transport objects. The manager publishes it when it exists; until
// then (and in processes without one) every use of it is skipped.

#include <mutex>

void SetNetworkPoolLock(std::recursive_mutex* lock);
std::recursive_mutex* NetworkPoolLock();

// Holds the network pool lock for a scope when one is published.
class NetworkPoolLockGuard {
 public:
  NetworkPoolLockGuard();
  ~NetworkPoolLockGuard();
  NetworkPoolLockGuard(const NetworkPoolLockGuard&) = delete;
  NetworkPoolLockGuard& operator=(const NetworkPoolLockGuard&) = delete;

 private:
  std::recursive_mutex* const lock_;
};
