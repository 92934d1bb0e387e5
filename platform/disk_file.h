#pragma once
// A file on disk by its plain path (no engine-path resolution), with the few
// operations the logs need. Every write is one system call for the whole
// piece (repeated only when the kernel takes less), so pieces written by
// different threads never interleave. Files are
// always readable by other processes while open.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing file, read only.
  static File OpenForReading(const std::string& path);
  // Appends at the end, creating the file with the given permission bits
  // (before the umask) when it is missing.
  static File OpenForAppending(const std::string& path, unsigned permissions = 0644);
  // A new empty file for writing, replacing any file of that name.
  static File CreateReplacing(const std::string& path, unsigned permissions = 0644);

  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes, -1 when it cannot be read.
  int64_t Size() const;
  bool Seek(int64_t offset);
  // Reads until `size` bytes arrived or the file ends; -1 on an error.
  int64_t Read(void* data, size_t size);
  // False unless every byte was written.
  bool Write(const void* data, size_t size);
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  bool SetLength(int64_t length);
  // Pushes the written data to the disk.
  bool Flush();
  void Close();
  // The system's error number of the last failed write or flush (ENOSPC
  // for a disk that took nothing more), 0 while none failed.
  int LastError() const { return error_; }

 private:
  explicit File(int fd) : fd_(fd) {}
  bool Failed(int error);
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace platform
