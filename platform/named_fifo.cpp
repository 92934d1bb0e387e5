/*
 * Holds a FIFO through an open descriptor with an exclusive lock on it. Create drops what the
 * object held, then makes, opens, checks and locks the FIFO; Close, also run by the destructor and
 * move assignment, removes the name.
 */
#include "platform/named_fifo.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

NamedFifo::~NamedFifo() { Close(); }

NamedFifo& NamedFifo::operator=(NamedFifo&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool NamedFifo::Create(const std::string& path, std::string* error) {
  Close();
  if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    *error = "cannot create the pipe \"" + path + "\": " + strerror(errno);
    return false;
  }
  // O_NOFOLLOW and the checks on the opened descriptor make sure that what
  // we hold is the FIFO we meant, not something swapped in under the name.
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open the pipe \"" + path + "\": " + strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode) || info.st_uid != geteuid()) {
    *error = "\"" + path + "\" is not a pipe of this user";
    close(fd);
    return false;
  }
  if ((info.st_mode & 0777) != 0600) fchmod(fd, 0600);
  // The lock belongs to this open descriptor, so a second object in the same process is refused
  // too; closing releases it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = "the pipe \"" + path + "\" is held by another process";
    close(fd);
    return false;
  }
  // Stored only after every check, so a failed Create leaves nothing for Close to unlink.
  fd_ = fd;
  path_ = path;
  return true;
}

void NamedFifo::Close() {
  if (fd_ >= 0) {
    // Unlinked while still locked; after closing, the name could already belong to a new holder.
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
  }
  path_.clear();
}

}  // namespace platform
