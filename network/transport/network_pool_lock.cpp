#include "network/transport/network_pool_lock.h"

#include <atomic>

namespace {

std::atomic<std::recursive_mutex*> poolLock{nullptr};

}  // namespace

void SetNetworkPoolLock(std::recursive_mutex* lock) {
  poolLock.store(lock, std::memory_order_release);
}

std::recursive_mutex* NetworkPoolLock() {
  return poolLock.load(std::memory_order_acquire);
}

NetworkPoolLockGuard::NetworkPoolLockGuard() : lock_(NetworkPoolLock()) {
  if (lock_ != nullptr) lock_->lock();
}

NetworkPoolLockGuard::~NetworkPoolLockGuard() {
  if (lock_ != nullptr) lock_->unlock();
}
