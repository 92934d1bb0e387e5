#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/path_resolver.h"
#include "platform/system_error.h"

namespace platform {

namespace {

// The largest single system read or write; larger transfers loop.
constexpr uint64_t kMaxTransfer = 1u << 30;
// The most segments one scatter read takes.
constexpr int kMaxSegmentsPerCall = 1024;

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// ENOENT while opening means "file not found" only when the folder exists.
uint32_t OpenError(int error, const std::string& path) {
  if (error == ENOENT && !IsFolder(ParentFolder(path))) return kErrorPathNotFound;
  return SystemErrorFromErrno(error);
}

// Flushes the folder holding the path, so its entries reach the disk; false
// with errno set when it cannot.
bool SyncFolderOf(const std::string& path) {
  const int descriptor = open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0;
  const int saved = errno;
  close(descriptor);
  errno = saved;
  return synced;
}

// The process that wrote a temporary name "<stem><pid>-<n>.tmp", or 0 when
// the name is not of that form.
pid_t WriterOfTemporary(const char* entry, const std::string& stem) {
  if (std::strncmp(entry, stem.c_str(), stem.size()) != 0) return 0;
  const char* cursor = entry + stem.size();
  char* end = nullptr;
  const long pid = std::strtol(cursor, &end, 10);
  if (end == cursor || pid <= 0 || pid > INT_MAX || *end != '-') return 0;
  cursor = end + 1;
  std::strtoul(cursor, &end, 10);
  if (end == cursor || std::strcmp(end, ".tmp") != 0) return 0;
  return static_cast<pid_t>(pid);
}

// A replacement cut short by a killed process leaves its temporary file
// beside the target; those of processes that no longer exist are removed
// before the next one is made, so that repeated kills do not fill the
// folder. A temporary of a living process (or of this one) stays.
void RemoveDeadTemporaries(const std::string& folder, const std::string& stem) {
  DIR* const directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return;
  const int saved = errno;
  while (const dirent* const entry = readdir(directory)) {
    const pid_t writer = WriterOfTemporary(entry->d_name, stem);
    if (writer == 0 || writer == getpid()) continue;
    if (kill(writer, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(directory), entry->d_name, 0);
  }
  closedir(directory);
  errno = saved;
}

// Creates a file of a free name beside the target with the given mode (less
// the process's file mask); the descriptor, or -1 with errno set.
int CreateBeside(const std::string& target, std::string& name, mode_t mode) {
  static std::atomic<uint32_t> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
  const std::string leaf = "." + target.substr(slash + 1) + ".";
  RemoveDeadTemporaries(slash == 0 ? std::string("/") : folder, leaf);
  const std::string stem = target.substr(0, slash + 1) + leaf;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d-%u.tmp", static_cast<int>(getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    name = stem + suffix;
    int descriptor;
    do {
      descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.inode = static_cast<uint64_t>(status.st_ino);
  identity.size = static_cast<uint64_t>(status.st_size);
  identity.modifiedNs = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  identity.changedNs = int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec;
  return identity;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int descriptor;
  do {
    descriptor = open(path, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

size_t MemoryPageSize() {
  static const size_t size = [] {
    const long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<size_t>(value) : size_t{4096};
  }();
  return size;
}

std::optional<FileIdentity> DiskFileIdentity(const std::string& diskPath) {
  struct stat status;
  if (stat(diskPath.c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

// ReadOnlyFile

ReadOnlyFile::~ReadOnlyFile() {
  Close();
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      error_(other.error_),
      size_(std::exchange(other.size_, 0)),
      identity_(other.identity_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    error_ = other.error_;
    size_ = std::exchange(other.size_, 0);
    identity_ = other.identity_;
  }
  return *this;
}

void ReadOnlyFile::Close() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

ReadOnlyFile ReadOnlyFile::Open(std::string_view enginePath) {
  ReadOnlyFile file;
  const std::optional<std::string> path = DiskPaths().Resolve(enginePath);
  if (!path) {
    file.error_ = kErrorAccessDenied;
    return file;
  }
  const int descriptor = OpenRetrying(path->c_str(), O_RDONLY);
  if (descriptor < 0) {
    file.error_ = OpenError(errno, *path);
    return file;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    file.error_ = SystemErrorFromErrno(errno);
    close(descriptor);
    return file;
  }
  if (S_ISDIR(status.st_mode)) {
    file.error_ = kErrorAccessDenied;
    close(descriptor);
    return file;
  }
  file.descriptor_ = descriptor;
  file.size_ = static_cast<uint64_t>(status.st_size);
  file.identity_ = IdentityOf(status);
  return file;
}

uint32_t ReadOnlyFile::LastWriteTime() const {
  struct stat status;
  if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) return 0;
  return static_cast<uint32_t>(status.st_mtim.tv_sec);
}

uint64_t ReadOnlyFile::ReadScatterAt(char* const* pieces, int count, uint64_t pieceSize,
                                     uint64_t position, uint32_t* error) const {
  *error = kErrorSuccess;
  if (descriptor_ < 0) {
    *error = kErrorInvalidHandle;
    return 0;
  }
  std::vector<iovec> segments(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) segments[static_cast<size_t>(i)] = {pieces[i], pieceSize};

  // One call per batch of segments; a short transfer continues inside the
  // segment where it stopped, and a transfer of nothing is the end of file.
  uint64_t done = 0;
  const uint64_t total = pieceSize * static_cast<uint64_t>(count);
  while (done < total) {
    const size_t first = static_cast<size_t>(done / pieceSize);
    const uint64_t skip = done % pieceSize;
    iovec* const batch = segments.data() + first;
    const int batchCount = std::min<int>(count - static_cast<int>(first), kMaxSegmentsPerCall);
    batch[0].iov_base = pieces[first] + skip;
    batch[0].iov_len = pieceSize - skip;
    const ssize_t got = preadv(descriptor_, batch, batchCount, static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno == EFAULT ? kErrorNoAccess : SystemErrorFromErrno(errno, IoKind::Read);
      break;
    }
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

uint64_t ReadOnlyFile::ReadAt(void* destination, uint64_t position, uint64_t size,
                              uint32_t* error) const {
  if (error != nullptr) *error = kErrorSuccess;
  if (descriptor_ < 0) {
    if (error != nullptr) *error = kErrorInvalidHandle;
    return 0;
  }
  char* out = static_cast<char*>(destination);
  uint64_t done = 0;
  while (done < size) {
    const uint64_t chunk = std::min(size - done, kMaxTransfer);
    const ssize_t got = pread(descriptor_, out + done, chunk, static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      if (error != nullptr) *error = SystemErrorFromErrno(errno, IoKind::Read);
      break;
    }
    if (got == 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

// WritableFile

WritableFile::~WritableFile() {
  Abandon();
}

WritableFile::WritableFile(WritableFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      error_(other.error_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {
  other.temporary_.clear();
}

WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    descriptor_ = std::exchange(other.descriptor_, -1);
    error_ = other.error_;
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
  }
  return *this;
}

WritableFile WritableFile::Open(std::string_view enginePath, Mode mode) {
  WritableFile file;
  const std::optional<std::string> path = DiskPaths().Resolve(enginePath);
  if (!path) {
    file.error_ = kErrorAccessDenied;
    return file;
  }
  file.target_ = *path;

  if (mode == Mode::Append) {
    const int descriptor = OpenRetrying(path->c_str(), O_WRONLY | O_CREAT, 0666);
    if (descriptor < 0) {
      file.error_ = OpenError(errno, *path);
      return file;
    }
    if (lseek(descriptor, 0, SEEK_END) < 0) {
      file.error_ = SystemErrorFromErrno(errno);
      close(descriptor);
      return file;
    }
    file.descriptor_ = descriptor;
    return file;
  }

  // A file that does not exist yet is written the same way beside its place
  // and appears only whole, at Close: a failed write leaves no file that a
  // later start would take for a real one.
  struct stat status;
  const bool found = stat(path->c_str(), &status) == 0;
  if (!found && errno == ENOENT) {
    std::string temporary;
    const int descriptor = CreateBeside(file.target_, temporary, 0666);
    if (descriptor < 0) {
      file.error_ = OpenError(errno, file.target_);
      return file;
    }
    file.descriptor_ = descriptor;
    file.temporary_ = std::move(temporary);
    return file;
  }
  // An existing regular file (through a link: the file it names) is replaced
  // by a new one written beside it.
  if (found && S_ISREG(status.st_mode)) {
    char* const real = realpath(path->c_str(), nullptr);
    if (real != nullptr) {
      file.target_ = real;
      free(real);
    }
    // Owner-only until it carries the old file's mode, so that nobody the
    // old mode shuts out can open it meanwhile.
    std::string temporary;
    const int descriptor = CreateBeside(file.target_, temporary, 0600);
    if (descriptor >= 0) {
      fchmod(descriptor, status.st_mode & 07777);
      file.descriptor_ = descriptor;
      file.temporary_ = std::move(temporary);
      return file;
    }
    // No room for a second file in that folder (for instance no right to
    // create one): write the file in place.
  }
  const int descriptor = OpenRetrying(file.target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (descriptor < 0) {
    file.error_ = OpenError(errno, file.target_);
    return file;
  }
  file.descriptor_ = descriptor;
  return file;
}

uint64_t WritableFile::Write(const void* data, uint64_t size) {
  if (descriptor_ < 0) {
    error_ = kErrorInvalidHandle;
    return 0;
  }
  const char* in = static_cast<const char*>(data);
  uint64_t done = 0;
  while (done < size) {
    const ssize_t put = write(descriptor_, in + done, std::min(size - done, kMaxTransfer));
    if (put < 0) {
      if (errno == EINTR) continue;
      error_ = SystemErrorFromErrno(errno, IoKind::Write);
      break;
    }
    if (put == 0) {
      error_ = kErrorWriteFault;
      break;
    }
    done += static_cast<uint64_t>(put);
  }
  return done;
}

bool WritableFile::Seek(uint64_t position) {
  if (descriptor_ < 0) {
    error_ = kErrorInvalidHandle;
    return false;
  }
  if (position > static_cast<uint64_t>(LLONG_MAX) ||
      lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) {
    error_ = position > static_cast<uint64_t>(LLONG_MAX) ? kErrorInvalidParameter
                                                         : SystemErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool WritableFile::Close() {
  if (descriptor_ < 0) return true;
  bool ok = true;
  // The replacement must be on disk before it takes the old file's name, or
  // a crash could leave an empty file in its place.
  if (!temporary_.empty() && fdatasync(descriptor_) != 0) {
    error_ = SystemErrorFromErrno(errno, IoKind::Write);
    ok = false;
  }
  if (close(descriptor_) != 0 && ok) {
    error_ = SystemErrorFromErrno(errno, IoKind::Write);
    ok = false;
  }
  descriptor_ = -1;
  if (!temporary_.empty()) {
    if (ok && rename(temporary_.c_str(), target_.c_str()) != 0) {
      error_ = SystemErrorFromErrno(errno);
      ok = false;
    }
    if (!ok) unlink(temporary_.c_str());
    // The new name is an entry of the folder: until the folder is on disk a
    // crash may bring back the old file, or no file at all.
    if (ok && !SyncFolderOf(target_)) {
      error_ = SystemErrorFromErrno(errno, IoKind::Write);
      ok = false;
    }
    temporary_.clear();
  }
  return ok;
}

void WritableFile::Abandon() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool DeleteFileForcedOnDisk(std::string_view enginePath, uint32_t* error) {
  const std::optional<std::string> path = DiskPaths().Resolve(enginePath);
  if (!path) {
    if (error != nullptr) *error = kErrorAccessDenied;
    return false;
  }
  chmod(path->c_str(), 0600);
  if (unlink(path->c_str()) != 0) {
    if (error != nullptr) *error = OpenError(errno, *path);
    return false;
  }
  if (error != nullptr) *error = kErrorSuccess;
  return true;
}

bool FileReadableAndWritable(std::string_view enginePath) {
  const std::optional<std::string> path = DiskPaths().Resolve(enginePath);
  return path && access(path->c_str(), R_OK | W_OK) == 0;
}

}  // namespace platform
