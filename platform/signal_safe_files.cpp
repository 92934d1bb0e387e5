/*
 * Thin wrappers over system calls, plus a folder walk that reads the kernel's records into a stack
 * buffer. Each walk opens its own descriptor and closes it before returning, so no state is shared
 * between calls.
 */
#include "platform/signal_safe_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;

// The record layout the kernel's getdents64 fills.
struct KernelDirectoryEntry {
  uint64_t inode;
  int64_t nextOffset;
  unsigned short recordLength;
  unsigned char type;
  // The zero-terminated name runs on past this one byte, within recordLength.
  char name[1];
};

bool IsFolderEntry(int folderDescriptor, const KernelDirectoryEntry& entry) {
  // Some file systems leave the type unknown, and only then is a second call made. It does not
  // follow links, so a link to a folder is no folder either way.
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR;
  struct stat status {};
  return ::fstatat(folderDescriptor, entry.name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(status.st_mode);
}

}  // namespace

int OpenForAppendingSignalSafe(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kOwnerOnly);
}

int CreateTruncatingSignalSafe(const char* path) {
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
}

void CloseSignalSafe(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

void FlushSignalSafe(int descriptor) {
  if (descriptor >= 0) ::fdatasync(descriptor);
}

int RemoveFileSignalSafe(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
}

int64_t FileSizeSignalSafe(const char* path) {
  struct stat status {};
  if (::stat(path, &status) != 0) return -1;
  return status.st_size;
}

bool ForEachFolderEntrySignalSafe(const char* folder, FolderEntryVisitor visit, void* user) {
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // The records hold 64-bit fields and are read in place, so the buffer needs their alignment.
  alignas(8) char buffer[4096];
  bool stopped = false;
  while (!stopped) {
    const long got = ::syscall(SYS_getdents64, descriptor, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long offset = 0; offset < got && !stopped;) {
      const auto& entry = *reinterpret_cast<const KernelDirectoryEntry*>(buffer + offset);
      // Records vary in length. Stepping on before the name is tested lets the continue below move
      // to the next one.
      offset += entry.recordLength;
      if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) continue;
      stopped = visit(entry.name, IsFolderEntry(descriptor, entry), user);
    }
  }
  ::close(descriptor);
  return true;
}

}  // namespace platform
