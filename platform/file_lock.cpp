/*
 * Takes an exclusive flock on a file without waiting and ties it to an open descriptor. TryAcquire
 * stores the descriptor only once the lock is won, so a failed attempt returns an unheld object
 * carrying the reason. Release, which the destructor and move assignment also run, gives the lock
 * up by closing the descriptor; the file itself stays on disk.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

FileLock::~FileLock() {
  Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      heldElsewhere_(other.heldElsewhere_),
      errorText_(std::move(other.errorText_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    descriptor_ = std::exchange(other.descriptor_, -1);
    heldElsewhere_ = other.heldElsewhere_;
    errorText_ = std::move(other.errorText_);
  }
  return *this;
}

FileLock FileLock::TryAcquire(const std::string& path) {
  FileLock lock;
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    lock.errorText_ = std::strerror(errno);
    return lock;
  }
  int locked = -1;
  do {
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved at once, since strerror and close may both change errno.
    const int error = errno;
    lock.heldElsewhere_ = error == EWOULDBLOCK;
    lock.errorText_ = std::strerror(error);
    ::close(descriptor);
    return lock;
  }
  lock.descriptor_ = descriptor;
  return lock;
}

void FileLock::Release() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
