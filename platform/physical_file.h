#pragma once
// Files and folders of the engine file system by disk path (already resolved
// by the caller): positioned reads and writes on an open file, what a path's
// entry is, and folder creation and removal that tell the caller why they
// failed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What the file system tells of one entry; times in seconds since 1970.
struct DiskEntry {
  bool isFolder = false;
  bool ownerWritable = false;
  uint64_t size = 0;
  // The birth time where the file system records one, else the change time.
  int64_t creationTime = 0;
  int64_t modifyTime = 0;
};

// Empty when nothing is at the path (symbolic links are followed). The
// birth time costs a second call; without it creationTime is the change time.
std::optional<DiskEntry> DiskEntryAt(const std::string& diskPath, bool withBirthTime = false);

enum class FolderCreation { Created, AlreadyThere, ParentMissing, Failed };
// Creates one folder level. A file of that name is Failed, not AlreadyThere.
FolderCreation MakeFolder(const std::string& diskPath);
// Removes a folder that holds nothing.
bool RemoveEmptyFolder(const std::string& diskPath);
// Gives the owner write permission or takes it away (the read-only bit).
bool SetOwnerWritable(const std::string& diskPath, bool writable);

// An open file for positioned reads and writes. Several threads may read one
// file at once.
class PhysicalFile {
 public:
  enum class Access {
    Read,        // an existing file, read only
    Update,      // an existing file whose times and attributes change
    Create,      // created, or emptied when it exists
    OpenAlways,  // opened, or created when missing; written in place
  };

  PhysicalFile() = default;
  ~PhysicalFile();
  PhysicalFile(PhysicalFile&& other) noexcept;
  PhysicalFile& operator=(PhysicalFile&& other) noexcept;
  PhysicalFile(const PhysicalFile&) = delete;
  PhysicalFile& operator=(const PhysicalFile&) = delete;

  // A closed file when it cannot be opened (a folder is never opened).
  static PhysicalFile Open(const std::string& diskPath, Access access);

  bool IsOpen() const { return descriptor_ >= 0; }
  // The size now, 0 when it cannot be read.
  uint64_t Size() const;
  // The size Open found, without asking the disk again; 0 for a closed file.
  uint64_t SizeWhenOpened() const { return sizeWhenOpened_; }
  std::optional<DiskEntry> Entry() const;
  // Copies up to size bytes from the offset; fewer only at the end of the
  // file or on an error, whose errno goes to *error when given.
  size_t ReadAt(void* destination, uint64_t offset, size_t size, int* error = nullptr) const;
  // Writes all bytes at the offset; fewer only on an error (errno in *error).
  size_t WriteAt(const void* data, uint64_t offset, size_t size, int* error = nullptr);
  // Sets the last-write time (seconds since 1970), leaving the access time.
  bool SetModifyTime(int64_t seconds);
  void Close();

 private:
  PhysicalFile(int descriptor, uint64_t size) : descriptor_(descriptor), sizeWhenOpened_(size) {}
  int descriptor_ = -1;
  uint64_t sizeWhenOpened_ = 0;
};

}  // namespace platform
