#pragma once
// Files on disk by engine path (resolved through DiskPaths()). Failures are
// reported as Windows error numbers (platform/system_error.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What tells one version of a file from another: a file replaced, or
// rewritten in place, differs in at least one of these, short of a rewrite
// of the same size within the file system's time-stamp granularity.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file now at the disk path (not resolved as an engine
// path); empty when it cannot be read.
std::optional<FileIdentity> DiskFileIdentity(const std::string& diskPath);

// The system memory page size in bytes.
size_t MemoryPageSize();

// A regular file open for positioned reads; several threads may read at once.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // A missing file, a folder or a refused path gives a closed file whose
  // Error() tells why.
  static ReadOnlyFile Open(std::string_view enginePath);

  bool IsOpen() const { return descriptor_ >= 0; }
  uint32_t Error() const { return error_; }
  // The size when the file was opened.
  uint64_t Size() const { return size_; }
  // The last write, seconds since 1970; 0 for a closed file.
  uint32_t LastWriteTime() const;
  // The file's identity when it was opened.
  const FileIdentity& Identity() const { return identity_; }
  // Copies up to size bytes from the position and returns how many it copied:
  // fewer only at the end of the file or on an error, stored in *error.
  uint64_t ReadAt(void* destination, uint64_t position, uint64_t size,
                  uint32_t* error = nullptr) const;
  // Reads count pieces of pieceSize bytes from the position into the pieces
  // in order, with as few system calls as the system allows, and returns the
  // bytes transferred: fewer only at the end of the file or on an error,
  // stored in *error (an address the system cannot write gives
  // kErrorNoAccess).
  uint64_t ReadScatterAt(char* const* pieces, int count, uint64_t pieceSize, uint64_t position,
                         uint32_t* error) const;
  int NativeHandle() const { return descriptor_; }

 private:
  void Close();

  int descriptor_ = -1;
  uint32_t error_ = 0;
  uint64_t size_ = 0;
  FileIdentity identity_;
};

// A file open for writing. A new file, and one that replaces an existing
// one, is written under a temporary name in the same folder and takes its
// place only when it is closed, so a failed write never leaves a
// half-written or empty file where a good one was or none was.
class WritableFile {
 public:
  enum class Mode {
    Replace,  // created anew, appearing (or replacing the old one) at Close
    Append,   // opened or created, positioned at its end, written in place
  };

  WritableFile() = default;
  // A file that was not closed is abandoned.
  ~WritableFile();
  WritableFile(WritableFile&& other) noexcept;
  WritableFile& operator=(WritableFile&& other) noexcept;
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  // A missing folder gives kErrorPathNotFound, a refused path
  // kErrorAccessDenied.
  static WritableFile Open(std::string_view enginePath, Mode mode);

  bool IsOpen() const { return descriptor_ >= 0; }
  uint32_t Error() const { return error_; }

  // Writes all bytes at the file pointer and returns how many were written;
  // fewer means a failure, which Error() holds.
  uint64_t Write(const void* data, uint64_t size);
  bool Seek(uint64_t position);
  // Closes the file; a replacement takes the old file's place now, and its
  // folder is synced so the new name survives a crash. False when closing or
  // replacing failed (the old file then stays as it was), or when the folder
  // could not be synced (the new file is in place, but may not survive).
  bool Close();
  // Closes the file; a replacement is thrown away and the old file stays.
  // A file written in place keeps what was written.
  void Abandon();

 private:
  int descriptor_ = -1;
  uint32_t error_ = 0;
  std::string target_;     // the disk path the file ends up at
  std::string temporary_;  // the replacement's temporary name, or empty
};

// Makes the file writable by its owner and deletes it; false (with the error
// in *error when given) when it could not be deleted.
bool DeleteFileForcedOnDisk(std::string_view enginePath, uint32_t* error = nullptr);
// True when the file exists and may be both read and written.
bool FileReadableAndWritable(std::string_view enginePath);

}  // namespace platform
