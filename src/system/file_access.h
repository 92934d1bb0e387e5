#pragma once
// What the streams need of the engine file system: an open file and a way to
// open one. The file system registers itself here when it starts; until then
// every open answers null.

#include <cstdint>

namespace zrn {

struct FindData;

class VFile {
 public:
  virtual uint32_t Read(void* destination, uint32_t count) = 0;
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  virtual uint32_t GetPos() const = 0;
  virtual uint32_t GetSize() const = 0;
  // origin 1: from the current position; any other origin: from the start.
  virtual bool Seek(int64_t offset, int origin) = 0;
  // Gives the file back to the file system, which owns its lifetime.
  virtual void Close() = 0;

  // Reads at an offset without moving the position. The base seeks there
  // and back.
  virtual uint32_t ReadAt(void* destination, uint32_t offset, uint32_t count);
  // Asks for a range to be read ahead; the base does nothing.
  virtual void Prefetch(uint32_t offset, uint32_t count) {}
  // Fills the record for this file; the base knows nothing of it.
  virtual bool GetInfo(FindData& info) { return false; }
  // Applies times and attributes; the base accepts and does nothing.
  virtual bool SetInfo(const FindData& info) { return true; }
  // The file system's handle of the open file, for reopening it by id;
  // -1 for a file that has none.
  virtual int32_t HandleId() const { return -1; }
  bool IsEOF() const { return GetPos() == GetSize(); }
  // One line, its newline kept, at most capacity - 1 characters, terminated;
  // null for capacity 0 or when nothing was read.
  char* GetLine(char* buffer, uint32_t capacity);

 protected:
  ~VFile() = default;
};

// The low byte is the mode proper; kFileOpenNoReadAhead is added to a read.
enum FileOpenMode : int {
  kFileOpenRead = 1,
  kFileOpenUpdate = 2,  // an existing file's times and attributes
  kFileOpenWrite = 4,   // created or truncated
  kFileOpenAppend = 8,
  kFileOpenNoReadAhead = 256,
};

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
