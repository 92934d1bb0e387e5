#pragma once
// An exclusive lock on a file, for one process at a time per folder. The
// system drops the lock when the process ends in any way, a crash or a kill
// included, so no stale lock is ever left behind.

#include <string>

namespace platform {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when needed and locks it without waiting. The lock is
  // not passed to programs the process starts.
  static FileLock TryAcquire(const std::string& path);

  bool IsHeld() const { return descriptor_ >= 0; }
  // After a failed TryAcquire: another process holds the lock.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // After a failed TryAcquire: the system's text for why.
  const std::string& ErrorText() const { return errorText_; }

  void Release();

 private:
  int descriptor_ = -1;
  bool heldElsewhere_ = false;
  std::string errorText_;
};

}  // namespace platform
