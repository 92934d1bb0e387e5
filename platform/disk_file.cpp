/*
 * Wraps one POSIX descriptor that has a single owner: the open functions create it, moves hand it
 * over, and Close or the destructor releases it. Reads and writes loop over partial transfers and
 * signal interruptions. Write and Flush keep their error number in the object, where it outlasts
 * Close.
 */
#include "platform/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

File::~File() {
  Close();
}

// The source is left with -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

// Returns false so that a caller can record the error and report failure in one return statement.
bool File::Failed(int error) {
  error_ = error;
  return false;
}

File File::OpenForReading(const std::string& path) {
  return File(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

File File::OpenForAppending(const std::string& path, unsigned permissions) {
  return File(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, permissions));
}

File File::CreateReplacing(const std::string& path, unsigned permissions) {
  return File(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions));
}

int64_t File::Size() const {
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) return -1;
  return status.st_size;
}

bool File::Seek(int64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset;
}

int64_t File::Read(void* data, size_t size) {
  if (fd_ < 0) return -1;
  size_t total = 0;
  while (total < size) {
    const ssize_t got = ::read(fd_, static_cast<char*>(data) + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    // An error after some bytes arrived still gives -1, though the buffer and the file position
    // have already changed.
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(total);
}

bool File::Write(const void* data, size_t size) {
  if (fd_ < 0) return false;
  size_t total = 0;
  while (total < size) {
    const ssize_t put = ::write(fd_, static_cast<const char*>(data) + total, size - total);
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is recorded as ENOSPC; retrying it could
    // loop forever.
    if (put <= 0) return Failed(put < 0 ? errno : ENOSPC);
    total += static_cast<size_t>(put);
  }
  return true;
}

bool File::SetLength(int64_t length) {
  return fd_ >= 0 && ::ftruncate(fd_, length) == 0;
}

bool File::Flush() {
  if (fd_ < 0) return false;
  // A file that cannot be synced (a pipe, a device) has nothing to push.
  return ::fdatasync(fd_) == 0 || errno == EINVAL || Failed(errno);
}

void File::Close() {
  // The member becomes -1 before the close, so a second Close does nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace platform
