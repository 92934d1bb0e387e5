#pragma once
// The platform-neutral core of the engine file system: the ordered mount
// list and its name index, path classification and the search order, the
// handle table, the whole-file operations and the access log. The layer
// below supplies what touches the operating system (physical files,
// attributes, searches, directories).
//
// Locks: the mount-and-handle lock guards the mount list, the name index and
// the handle table; the page-and-I/O lock guards the I/O of the layer below.
// When both are needed the mount lock is taken first. Any thread may open and
// read files, also while another mounts and unmounts.

#include <cstdarg>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_count.h"
#include "src/system/engine_path.h"
#include "src/system/file_handle_table.h"
#include "src/system/file_system.h"
#include "src/system/file_system_mount.h"
#include "src/system/log_file.h"
#include "src/system/page_cache.h"

namespace zrn {

class IFileSystem : public FileSystem {
 public:
  using FileSystemDef = zrn::FileSystemDef;

  // Becomes the global file system; with accessLog set, every open is
  // written to "filesystem.log" in the profile folder. The page pool holds
  // pagePoolSize pages of 32 KB.
  explicit IFileSystem(bool accessLog, uint32_t pagePoolSize = kDefaultCachePages);
  ~IFileSystem() override;

  void ReadConfig(const TiXmlElement* settings) override;

  bool AddFileSystem(VFile* file, const char* path, uint32_t flags, const char* name, int32_t order,
                     uintptr_t userData) override;
  bool RemoveFileSystem(const char* name) override;
  void RemoveAllFileSystems() override;
  int32_t GetFileSystemCount() const override;
  // Handles not yet released: none should outlive the engine's shutdown.
  size_t OpenHandleCount() const;
  std::string GetFileSystemName(int32_t index) const override;
  std::string GetFileSystemPath(int32_t index) const override;

  VFile* OpenFile(const char* path, int mode) override;
  VFile* OpenFileByHandle(int32_t handle, int mode) override;
  VFile* OpenPhysicalFile(const char* path, int mode) override;
  bool FileExist(const char* path, uint32_t flags, int32_t mountIndex) override;
  bool ResolvePath(const char* path, std::string& physicalPath, bool mustExist) override;
  bool GetFileDirectory(const char* path, std::string& directory) override;
  bool MakeVirtualPath(const char* path, std::string& virtualPath) override;

  bool LoadFile(const char* path, void** buffer, uint32_t* size, bool terminate) override;
  void FreeFileBuffer(void* buffer) override;
  bool SaveFile(const char* path, const void* data, uint32_t size) override;
  bool AppendFileToBuffer(const char* path, ByteBuffer& buffer) override;
  bool CopyFileData(VFile* destination, VFile* source) override;
  bool DeleteFiles(const char* directory, const char* const* names, int32_t count) override;
  std::optional<std::string> FindFreeFileName(const char* format, int32_t count) override;
  bool GetFileInfo(const char* path, FindData& data) override;
  bool SetFileInfo(const char* path, const FindData& data) override;

  int32_t ReleaseHandle(int32_t id) override;
  std::string GetHandlePath(int32_t id) override;
  int32_t GetHandleLocation(int32_t id) override;

  void SetNameList(const char* commaSeparated) override;
  uint32_t GetCacheSize() const override { return pages_.PageCount() * kCachePageSize; }
  // The page pool every physical file reads through.
  PageCache& Pages() { return pages_; }
  // Gives every cached page of the file back to the pool.
  void ReleaseFilePages(PhysFile& file) { pages_.ReleaseFilePages(file); }
  std::set<std::string> NameList() const;

  // Handles, taken by the file classes when they open.
  int32_t CreateHandle(FileSystemDef* mount, std::string path, int32_t entryIndex,
                       std::string diskPath = {});
  int32_t AddRefHandle(int32_t id) override;
  // The reference count of the mount of that name (1 for the list, one more
  // per open handle); -1 when the name names no mount.
  int32_t MountReferenceCount(const char* name) const;

  // The access log (when it is on): one line after the time of day.
  static constexpr const char* kAccessLogName = "filesystem.log";
  bool AccessLogEnabled() const { return accessLog_ != nullptr; }
  void LogAccess(const char* format, ...) VORN_PRINTF(2, 3);
  // Null: the real clock.
  void SetAccessLogClock(const LogClock* clock);

 protected:
  // What the layer below supplies. Physical paths are engine paths (either
  // separator); the layer resolves them to disk paths.
  virtual VFile* CreatePhysFile(FileSystemDef* mount, const char* name,
                                const std::string& physicalPath, int mode) = 0;
  // The attribute bits, or kFileAttributesMissing.
  virtual int32_t GetAttributes(const std::string& physicalPath) = 0;
  // Whether the entry exists; a layer that knows it without reading the
  // attributes answers faster.
  virtual bool Exists(const std::string& physicalPath) {
    return GetAttributes(physicalPath) != kFileAttributesMissing;
  }
  // The disk path of a physical path, or empty when it is refused.
  virtual std::optional<std::string> DiskPathOf(const std::string& physicalPath) = 0;
  // Older banks: the prefix of the bank's contents, whether it holds a file
  // and opening one. No bank is present in the base: nothing is found.
  virtual std::string_view BankPrefix(const FileSystemDef& bank) const { return {}; }
  virtual bool BankHasFile(const FileSystemDef& bank, std::string_view rest) const { return false; }
  virtual VFile* OpenBankFile(FileSystemDef* bank, const char* name, const std::string& path,
                              int mode) {
    return nullptr;
  }
  // Reopens for reading the disk file a handle of a directory mount was
  // opened from, with no name look-up; null when the layer cannot (the
  // caller then looks the name up again).
  virtual VFile* ReopenDiskFile(int32_t handle, FileSystemDef* mount, const std::string& name,
                                const std::string& diskPath, int mode) {
    return nullptr;
  }

  // The mounts a path searches, in order, each held for the walk. False for
  // an invalid path, an unknown prefix or a path that climbs out of its
  // mounts; true with no mounts for a physical path. restricted is set when
  // one mount was selected by its name or index.
  bool SelectMounts(const char* path, int32_t mountIndex, EnginePath& parsed,
                    std::vector<Ref<FileSystemDef>>& mounts, bool& restricted) const;
  // The mount at the list index, or null.
  Ref<FileSystemDef> MountAt(int32_t index) const;

  std::recursive_mutex& MountLock() const { return mountLock_; }
  std::mutex& IoLock() const { return ioLock_; }

 private:
  struct MountSlot {
    int32_t order;
    Ref<FileSystemDef> mount;
  };
  // The name index holds no reference: the mount list holds it, or, for a
  // mount whose order was taken, nameOnly_.
  struct NamedMount {
    std::string name;
    FileSystemDef* mount;
  };
  // Where a path's search goes, found under the mount lock.
  struct Selection {
    bool valid = false;
    EnginePath parsed;
    FileSystemDef* only = nullptr;  // the mount of a prefix or an index
  };

  Selection Select(const char* path, int32_t mountIndex) const;
  FileSystemDef* FindNamed(std::string_view name) const;
  // Every mount of the selection in order, with its physical path when it is
  // a directory mount (empty otherwise).
  template <typename Visit>
  bool ForEachMount(const Selection& selection, Visit&& visit) const;
  // The physical path of the rest below a directory mount; nothing, with an
  // error line, when the two do not join.
  static std::optional<std::string> PhysicalPathIn(const FileSystemDef& mount, std::string_view rest);
  FileSystemDef* ChooseBank(const std::vector<FileSystemDef*>& banks, std::string_view path,
                            size_t& prefixLength) const;
  int32_t MountIndexOf(const FileSystemDef* mount) const;
  VFile* OpenForWrite(const Selection& selection, const char* name, int mode);
  void ForgetName(const FileSystemDef* mount);
  void RemoveMountAt(size_t position);

  mutable std::recursive_mutex mountLock_;
  mutable std::mutex ioLock_;
  std::vector<MountSlot> mounts_;  // ascending, unique orders
  std::vector<NamedMount> names_;
  std::vector<Ref<FileSystemDef>> nameOnly_;
  FileHandleTable handles_;
  std::set<std::string> nameList_;
  std::unique_ptr<LogFile> accessLog_;
  PageCache pages_;
};

}  // namespace zrn
