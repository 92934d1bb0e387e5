#pragma once
// What the streams need of the engine file system: an open file and a way to
// open one. The file system registers itself here when it starts; until then
// every open answers null.

#include <cstdint>

namespace zrn {

class VFile {
 public:
  virtual uint32_t Read(void* destination, uint32_t count) = 0;
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  virtual uint32_t GetPos() const = 0;
  virtual uint32_t GetSize() const = 0;
  // origin 0: from the start.
  virtual bool Seek(int64_t offset, int origin) = 0;
  // Gives the file back to the file system, which owns its lifetime.
  virtual void Close() = 0;

 protected:
  ~VFile() = default;
};

enum FileOpenMode : int { kFileOpenRead = 1, kFileOpenWrite = 4 };

class FileOpener {
 public:
  virtual VFile* OpenFile(const char* path, int mode) = 0;
  virtual VFile* OpenFileByHandle(int32_t handle, int mode) = 0;

 protected:
  ~FileOpener() = default;
};

// Null when no file system runs.
FileOpener* GetFileSystem();
void SetFileSystem(FileOpener* fileSystem);

}  // namespace zrn
