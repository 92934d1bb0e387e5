#pragma once
// The engine file system module: one object through which every file of the
// newer engine is found, opened and written. Its mounts (directories, PACK
// archives, older data banks) form one name space searched by ascending
// order; "$name:" selects one mount; paths beginning with ".", "/", "\" or a
// drive name disk files directly. Operations report failure by their result
// (false, null, -1) and change nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/zrn/base_item.h"
#include "core/zrn/module.h"
#include "core/zrn/input_stream.h"
#include "src/system/file_access.h"
#include "src/system/file_info.h"

class TiXmlElement;

namespace zrn {

class ByteBuffer;

// A running file search; Close ends it and deletes the object.
class VFindFile : public CDisableCopy {
 public:
  // Fills the next match; false when there is none.
  virtual bool FindNext(FindData& data) = 0;
  virtual void Close() = 0;

 protected:
  virtual ~VFindFile() = default;
};

// Flags of FindFile and FileExist.
inline constexpr uint32_t kFindIncludeArchives = 2;  // archives and banks too

class FileSystem : public Module, public FileOpener {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "FileSystem"; }

  // Module registration: makes this object the global file system.
  void Register();
  // The module's settings: the "filesystem" element of the engine settings.
  virtual void ReadConfig(const TiXmlElement* settings) = 0;

  // Mounting.
  virtual bool AddPath(const char* path, uint32_t flags, const char* name, int32_t order,
                       uintptr_t userData) = 0;
  virtual bool AddFileSystem(VFile* file, const char* path, uint32_t flags, const char* name,
                             int32_t order, uintptr_t userData) = 0;
  virtual bool RemoveFileSystem(const char* name) = 0;
  virtual void RemoveAllFileSystems() = 0;
  virtual int32_t GetFileSystemCount() const = 0;
  // Empty when there is no mount at the index.
  virtual std::string GetFileSystemName(int32_t index) const = 0;
  virtual std::string GetFileSystemPath(int32_t index) const = 0;

  // Lookup and opening. A mount index of -1 searches every mount.
  virtual VFindFile* FindFile(const char* pattern, FindData& data, uint32_t flags,
                              int32_t mountIndex) = 0;
  VFile* OpenFile(const char* path, int mode) override = 0;
  VFile* OpenFileByHandle(int32_t handle, int mode) override = 0;
  virtual VFile* OpenPhysicalFile(const char* path, int mode) = 0;
  virtual bool FileExist(const char* path, uint32_t flags, int32_t mountIndex) = 0;
  // The disk path of the first directory mount where the path exists (or,
  // under a "$name:" prefix with mustExist false, where it would be).
  virtual bool ResolvePath(const char* path, std::string& physicalPath, bool mustExist) = 0;
  virtual bool GetFileDirectory(const char* path, std::string& directory) = 0;
  virtual bool MakeVirtualPath(const char* path, std::string& virtualPath) = 0;

  // Whole files. LoadFile allocates when *buffer is null (FreeFileBuffer
  // frees it); a given buffer holds *size bytes, and a file that does not
  // fit fails the load. *size receives the file's size.
  virtual bool LoadFile(const char* path, void** buffer, uint32_t* size, bool terminate) = 0;
  virtual void FreeFileBuffer(void* buffer) = 0;
  virtual bool SaveFile(const char* path, const void* data, uint32_t size) = 0;
  virtual bool AppendFileToBuffer(const char* path, ByteBuffer& buffer) = 0;
  virtual bool CopyFileData(VFile* destination, VFile* source) = 0;
  virtual bool DeleteFiles(const char* directory, const char* const* names, int32_t count) = 0;
  // The first of count names made by the format (one integer field for the
  // candidate's number, a second one, when present, for count) that names no
  // existing file.
  virtual std::optional<std::string> FindFreeFileName(const char* format, int32_t count) = 0;
  virtual bool GetFileInfo(const char* path, FindData& data) = 0;
  virtual bool SetFileInfo(const char* path, const FindData& data) = 0;
  virtual uint32_t GetCacheSize() const { return 64u << 20; }

  // Disk operations.
  virtual bool DeleteFile(const char* path) = 0;
  virtual bool MakeDirectory(const char* path) = 0;
  virtual bool MakeDirectories(const char* path) = 0;
  virtual std::string GetFullPath(const char* path) = 0;

  // Handles. A use added keeps the id valid after its file closes, until
  // released; -1 for an id that names no open handle.
  virtual int32_t AddRefHandle(int32_t id) { return -1; }
  virtual int32_t ReleaseHandle(int32_t id) = 0;
  // Empty for an id that names no open handle.
  virtual std::string GetHandlePath(int32_t id) = 0;
  virtual int32_t GetHandleLocation(int32_t id) = 0;

  // The calling thread's I/O error code, cleared by the read.
  virtual int32_t GetLastIOError() { return 0; }
  virtual void SetLastIOError(int32_t code) {}

  virtual void SetNameList(const char* commaSeparated) = 0;
  virtual void MountProfile(const char* path) {}
};

// I/O error codes of GetLastIOError.
inline constexpr int32_t kIOErrorNothingWritten = 2;
inline constexpr int32_t kIOErrorDeviceNotReady = 4;
inline constexpr int32_t kIOErrorReadFailed = 30;

// The global file system, or null.
FileSystem* GetEngineFileSystem();
bool HasFileSystem();
// Makes the object the global file system (null: none).
void SetEngineFileSystem(FileSystem* fileSystem);
// Clears the global file system when it is this object.
void ClearEngineFileSystem(FileSystem* fileSystem);

}  // namespace zrn
