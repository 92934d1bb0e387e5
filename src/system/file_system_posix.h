#pragma once
// The engine file system on a POSIX system: physical files read with
// positioned reads and written in place, searches over directories,
// deletion, directory creation, attributes, full paths and the per-thread
// I/O error code. Every disk path comes from platform::DiskPaths(), which
// finds names in any letter case and refuses paths that leave the
// configured folders.
//
// Attributes map to the disk as far as it has them: directory, read-only
// (no write permission for the owner) and hidden (a name beginning with a
// dot); the other bits read as 0 and are ignored on write.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physical_file.h"
#include "src/system/file_system_qw.h"

namespace zrn {

// Sees every page read before it goes to the disk, so that tests can count,
// hold and fail them.
class PageReadObserver {
 public:
  virtual ~PageReadObserver() = default;
  // 0 lets the read go to the disk; another value fails it with that I/O
  // error code.
  virtual int32_t BeforePageRead(std::string_view diskPath, uint32_t offset, uint32_t size) = 0;
};

class IFileSystemPosix : public IFileSystemQw {
 public:
  explicit IFileSystemPosix(bool accessLog, uint32_t pagePoolSize = kDefaultCachePages)
      : IFileSystemQw(accessLog, pagePoolSize) {}
  // The mounts go first: an archive's own disk file closes through this
  // layer, which keeps files for handles.
  ~IFileSystemPosix() override;

  // Null: page reads go straight to the disk.
  void SetPageReadObserver(PageReadObserver* observer) { pageReadObserver_.store(observer); }

  VFindFile* FindFile(const char* pattern, FindData& data, uint32_t flags,
                      int32_t mountIndex) override;
  // Refuses read-only entries; a directory is removed only when empty.
  bool DeleteFile(const char* path) override;
  // An existing directory counts as made.
  bool MakeDirectory(const char* path) override;
  bool MakeDirectories(const char* path) override;
  std::string GetFullPath(const char* path) override;
  int32_t GetLastIOError() override;
  void SetLastIOError(int32_t code) override;
  // Records the executable's directory and mounts the profile folder:
  // a physical path as it is, anything else below the user's documents (or
  // the executable's directory when there are none).
  void MountProfile(const char* path) override;

  // With a trailing separator; empty until MountProfile records it.
  const std::string& ExecutableDirectory() const { return executableDirectory_; }

  // The attribute bits of an entry on disk and the last name of its path.
  static int32_t AttributesOf(const platform::DiskEntry& entry, std::string_view name);

  // At the last use of a handle, a disk file kept for it is closed.
  int32_t ReleaseHandle(int32_t id) override;
  // Disk files kept open for handles whose file closed while their id lives on.
  size_t KeptFileCount() const;
  // At most this many are kept; the oldest is closed for a new one.
  static constexpr size_t kKeptFileLimit = 64;

 protected:
  VFile* CreatePhysFile(FileSystemDef* mount, const char* name, const std::string& physicalPath,
                        int mode) override;
  VFile* ReopenDiskFile(int32_t handle, FileSystemDef* mount, const std::string& name,
                        const std::string& diskPath, int mode) override;
  int32_t GetAttributes(const std::string& physicalPath) override;
  bool Exists(const std::string& physicalPath) override;
  std::optional<std::string> DiskPathOf(const std::string& physicalPath) override;

 private:
  friend class PhysFilePosix;
  friend class VFindFilePosix;

  // A read-only disk file closed while its handle has uses left: the id's
  // holder (a load queued for the loader thread) opens the same file again,
  // and takes this one back instead of asking the disk once more.
  struct KeptFile {
    int32_t handle = -1;
    platform::PhysicalFile file;
  };

  // The open disk file as the layer's file, with its handle.
  VFile* WrapOpenedFile(FileSystemDef* mount, const std::string& name, platform::PhysicalFile file,
                        std::string disk, int mode);
  // A closing file's release of its handle: a file that may be kept is
  // kept when the handle lives on, otherwise it is closed by the caller.
  void ReleaseClosingHandle(int32_t handle, platform::PhysicalFile& file, bool keepable);
  // Under the mount lock: the file kept for the handle, or a closed one.
  platform::PhysicalFile TakeKeptFile(int32_t handle);
  // False, with an error line, for a physical path too long for the disk.
  static bool FitsDiskPath(const std::string& physicalPath);
  // Under the page-and-I/O lock: one chunk written at the position.
  size_t WriteChunk(platform::PhysicalFile& file, const void* data, uint64_t position, size_t size);

  std::string executableDirectory_;
  std::atomic<PageReadObserver*> pageReadObserver_{nullptr};
  // Oldest first; under the mount lock.
  std::vector<KeptFile> keptFiles_;
};

// The file system the engine start-up creates, with its fixed mounts: the
// current directory as "CurrentDir" at order -1, every bank the older file
// server has open from order 1000, and the unnamed root (paths as they are,
// relative to the data folder) at 2001. It becomes the global
// file system. The profile path is not used: the application mounts its
// profile folder itself.
std::unique_ptr<IFileSystemPosix> CreateFileSystemPosix(const char* profilePath, bool accessLog);

}  // namespace zrn
