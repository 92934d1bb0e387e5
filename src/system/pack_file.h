#pragma once
// What the file system needs of a PACK archive mounted as one of its mounts:
// lookups, listings and opening entries. OpenPackArchive reads the archive's
// directory tree once; entries are then read straight from the source file.

#include <cstdint>
#include <memory>

#include "src/system/file_info.h"

namespace zrn {

class FileSystemDef;
class IFileSystem;
class VFile;

namespace pak {
class PackItem;
}  // namespace pak

class PackFile {
 public:
  // Closes the source file.
  virtual ~PackFile() = default;

  // The entry's index, or -1; directories answer only when allowed. Paths
  // are separated by "/".
  virtual int32_t FindEntry(const char* path, bool allowDirectory) const = 0;
  virtual bool Exists(const char* path) const = 0;
  // The first match of the pattern's last component, or null.
  virtual const pak::PackItem* FindFirst(const char* pattern, FindData& data) const = 0;
  virtual const pak::PackItem* FindNext(const pak::PackItem* previous, const char* pattern,
                                        FindData& data) const = 0;
  // The number of file entries and, by index, each one's record (its full
  // path as the name).
  virtual int32_t GetEntryCount() const = 0;
  virtual bool GetEntryInfo(int32_t index, FindData& data) const = 0;
  virtual uint32_t GetHeaderValue() const = 0;
  // 20 bytes kept with the archive; nothing fills them.
  virtual const unsigned char* GetReservedBlock() const = 0;
  // An open entry, or null (compressed entries and entries that run past the
  // end of the source cannot be opened).
  virtual VFile* OpenEntry(IFileSystem& fileSystem, FileSystemDef* mount, int32_t index,
                           int mode) = 0;
};

// Limits of the stored tree: deeper nesting or a longer full path makes the
// file no archive.
inline constexpr uint32_t kPackMaxDepth = 64;
inline constexpr size_t kPackMaxPathLength = 259;

// Reads the file as a PACK archive, which then keeps it as its source; null
// when it is not one, and the file stays the caller's.
std::unique_ptr<PackFile> OpenPackArchive(VFile* file);

}  // namespace zrn
