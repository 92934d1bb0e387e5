#pragma once
// Holds the physics lock (the landscape world's) for a scope when there is
// one.

#include <mutex>

namespace zrn {

class PhysicsLockHold {
 public:
  explicit PhysicsLockHold(std::mutex* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->lock();
  }
  ~PhysicsLockHold() {
    if (lock_ != nullptr) lock_->unlock();
  }
  PhysicsLockHold(const PhysicsLockHold&) = delete;
  PhysicsLockHold& operator=(const PhysicsLockHold&) = delete;

 private:
  std::mutex* lock_;
};

}  // namespace zrn
