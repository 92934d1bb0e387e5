#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

bool FolderExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return false;
  // Create each level in turn; a level that exists already is fine.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string level = path.substr(0, slash);
    if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return FolderExists(path);
}

bool CreateFoldersBelow(const std::string& base, const std::vector<std::string>& names) {
  int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  for (const std::string& name : names) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      ::close(folder);
      return false;
    }
    if (::mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) {
      ::close(folder);
      return false;
    }
    // A link in a folder's place is never followed: the open fails on it.
    const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    if (next < 0) return false;
    folder = next;
  }
  ::close(folder);
  return true;
}

std::optional<int64_t> FileCreationTime(const std::string& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0) return std::nullopt;
  if ((status.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return status.stx_btime.tv_sec;
}

std::optional<int64_t> FileModificationTime(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mtim.tv_sec;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::optional<PathEntryStatus> StatusOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  PathEntryStatus status;
  status.size = static_cast<uint64_t>(info.st_size);
  status.accessTime = info.st_atime;
  status.modifyTime = info.st_mtime;
  status.changeTime = info.st_ctime;
  status.isFolder = S_ISDIR(info.st_mode);
  return status;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails when the target exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

namespace {

// Deeper folders are left in place and make the deletion fail: the walk
// holds one descriptor per level.
constexpr int kMaxFolderDepth = 64;

// Deletes the entries of the open folder; closes it. Every name is taken
// relative to the folder's descriptor, so a link swapped in during the walk
// is removed as a link and never followed.
bool DeleteEntriesOf(int folder, int depth) {
  const int listing = dup(folder);
  DIR* const entries = listing >= 0 ? fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) close(listing);
    close(folder);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = readdir(entries)) {
    const char* const name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      const int child = depth < kMaxFolderDepth
                            ? openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                            : -1;
      if (child < 0) {
        ok = false;
        continue;
      }
      fchmod(child, 0700);
      if (!DeleteEntriesOf(child, depth + 1)) ok = false;
      if (unlinkat(folder, name, AT_REMOVEDIR) != 0) ok = false;
      continue;
    }
    if (S_ISREG(status.st_mode)) fchmodat(folder, name, 0600, 0);
    if (unlinkat(folder, name, 0) != 0) ok = false;
  }
  closedir(entries);
  close(folder);
  return ok;
}

}  // namespace

bool DeleteFolderContents(const std::string& path, bool removeFolder) {
  if (path.empty()) return false;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    if (errno == ENOENT) return !removeFolder;
    // A link in the folder's place is not followed: it is removed when the
    // folder is to go, else nothing happens.
    struct stat status {};
    if (removeFolder && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      return unlink(path.c_str()) == 0;
    }
    return false;
  }
  if (removeFolder) fchmod(folder, 0700);
  bool ok = DeleteEntriesOf(folder, 0);
  if (removeFolder && rmdir(path.c_str()) != 0) ok = false;
  return ok;
}

}  // namespace platform
