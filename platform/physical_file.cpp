/*
 * Wraps the POSIX calls on files and folders and turns their outcomes into plain values: an
 * optional, an enum, a bool or a closed file. The path functions keep no state between calls. An
 * open file is a descriptor with a single owner: Open obtains it, a move hands it on, and Close or
 * the destructor gives it back, with -1 standing for closed. Entries asked for by path and by
 * descriptor go through the same conversion, so both report alike.
 */
#include "platform/physical_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

DiskEntry EntryFromStatus(const struct stat& status) {
  DiskEntry entry;
  entry.isFolder = S_ISDIR(status.st_mode);
  entry.ownerWritable = (status.st_mode & S_IWUSR) != 0;
  entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(status.st_size);
  entry.creationTime = status.st_ctim.tv_sec;
  entry.modifyTime = status.st_mtim.tv_sec;
  return entry;
}

// The birth time replaces the change time where the file system keeps one.
void AddBirthTime(int directory, const char* path, int flags, DiskEntry& entry) {
  struct statx extended {};
  // statx can succeed without a birth time. The mask bit tells whether the field was filled; if
  // not, the change time stays.
  if (::statx(directory, path, flags, STATX_BTIME, &extended) == 0 &&
      (extended.stx_mask & STATX_BTIME) != 0) {
    entry.creationTime = extended.stx_btime.tv_sec;
  }
}

}  // namespace

std::optional<DiskEntry> DiskEntryAt(const std::string& diskPath, bool withBirthTime) {
  struct stat status {};
  if (diskPath.empty() || ::stat(diskPath.c_str(), &status) != 0) return std::nullopt;
  DiskEntry entry = EntryFromStatus(status);
  if (withBirthTime) AddBirthTime(AT_FDCWD, diskPath.c_str(), 0, entry);
  return entry;
}

FolderCreation MakeFolder(const std::string& diskPath) {
  if (::mkdir(diskPath.c_str(), 0755) == 0) return FolderCreation::Created;
  // Saved at once, because the stat below may overwrite errno.
  const int error = errno;
  if (error == EEXIST) {
    struct stat status {};
    // stat follows links, so a link to a folder counts as AlreadyThere and a dangling link as
    // Failed.
    return ::stat(diskPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
               ? FolderCreation::AlreadyThere
               : FolderCreation::Failed;
  }
  return error == ENOENT ? FolderCreation::ParentMissing : FolderCreation::Failed;
}

bool RemoveEmptyFolder(const std::string& diskPath) {
  return ::rmdir(diskPath.c_str()) == 0;
}

bool SetOwnerWritable(const std::string& diskPath, bool writable) {
  struct stat status {};
  if (::stat(diskPath.c_str(), &status) != 0) return false;
  // Granting sets the owner's bit alone, while taking away clears all three write bits: 0664
  // becomes 0444, and granting again gives 0644.
  const mode_t mode =
      writable ? (status.st_mode | S_IWUSR) : (status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  // st_mode also carries the file type; the mask keeps just the permission bits for chmod.
  return ::chmod(diskPath.c_str(), mode & 07777) == 0;
}

PhysicalFile::~PhysicalFile() {
  Close();
}

// The source is left closed, so its destructor cannot close the descriptor that now belongs here.
PhysicalFile::PhysicalFile(PhysicalFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      sizeWhenOpened_(std::exchange(other.sizeWhenOpened_, 0)) {}

PhysicalFile& PhysicalFile::operator=(PhysicalFile&& other) noexcept {
  // Without this test a self-move would close the very file it should keep.
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    sizeWhenOpened_ = std::exchange(other.sizeWhenOpened_, 0);
  }
  return *this;
}

PhysicalFile PhysicalFile::Open(const std::string& diskPath, Access access) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::Read:
      flags |= O_RDONLY;
      break;
    case Access::Update:
      // Setting times depends on owning the file, not on a writable descriptor, so a file without
      // write permission can be opened this way too.
      flags |= O_RDONLY;
      break;
    case Access::Create:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case Access::OpenAlways:
      // Without O_TRUNC the existing content stays, and writes replace only the bytes they cover.
      flags |= O_WRONLY | O_CREAT;
      break;
  }
  const int descriptor = ::open(diskPath.c_str(), flags, 0644);
  if (descriptor < 0) return PhysicalFile();
  struct stat status {};
  // open accepts a folder for reading, so folders are turned away here.
  if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return PhysicalFile();
  }
  return PhysicalFile(descriptor, static_cast<uint64_t>(status.st_size));
}

uint64_t PhysicalFile::Size() const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return 0;
  return static_cast<uint64_t>(status.st_size);
}

std::optional<DiskEntry> PhysicalFile::Entry() const {
  struct stat status {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) return std::nullopt;
  DiskEntry entry = EntryFromStatus(status);
  // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so the answer holds even
  // after a rename.
  AddBirthTime(descriptor_, "", AT_EMPTY_PATH, entry);
  return entry;
}

// pread takes its offset with each call and leaves the file position alone, which lets threads
// share the file. *error is written only on a failure, so the caller must preset it.
size_t PhysicalFile::ReadAt(void* destination, uint64_t offset, size_t size, int* error) const {
  size_t total = 0;
  while (total < size) {
    const ssize_t got = ::pread(descriptor_, static_cast<char*>(destination) + total, size - total,
                                static_cast<off_t>(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (error != nullptr) *error = errno;
      break;
    }
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return total;
}

size_t PhysicalFile::WriteAt(const void* data, uint64_t offset, size_t size, int* error) {
  size_t total = 0;
  while (total < size) {
    const ssize_t put = ::pwrite(descriptor_, static_cast<const char*>(data) + total, size - total,
                                 static_cast<off_t>(offset + total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk; stopping also keeps
      // the loop from spinning.
      if (error != nullptr) *error = put < 0 ? errno : ENOSPC;
      break;
    }
    total += static_cast<size_t>(put);
  }
  return total;
}

bool PhysicalFile::SetModifyTime(int64_t seconds) {
  if (descriptor_ < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  return ::futimens(descriptor_, times) == 0;
}

void PhysicalFile::Close() {
  // The member becomes -1 along with the close, so a second Close does nothing.
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
  sizeWhenOpened_ = 0;
}

}  // namespace platform
