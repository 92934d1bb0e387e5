#pragma once
// What the file system needs of a PACK archive mounted as one of its mounts:
// lookups, listings and opening entries. The archive reader provides the
// implementation; until it is present no file is recognised as an archive.

#include <cstdint>
#include <memory>

namespace zrn {

class FileSystemDef;
class IFileSystem;
class VFile;
struct FindData;

namespace pak {
class PackItem;
}  // namespace pak

class PackFile {
 public:
  virtual ~PackFile() = default;

  // The entry's index, or -1; directories answer only when allowed. Paths
  // are separated by "/".
  virtual int32_t FindEntry(const char* path, bool allowDirectory) const = 0;
  virtual bool Exists(const char* path) const = 0;
  // The first match of the pattern's last component, or null.
  virtual const pak::PackItem* FindFirst(const char* pattern, FindData& data) const = 0;
  virtual const pak::PackItem* FindNext(const pak::PackItem* previous, const char* pattern,
                                        FindData& data) const = 0;
  // An open entry, or null (compressed entries cannot be opened).
  virtual VFile* OpenEntry(IFileSystem& fileSystem, FileSystemDef* mount, int32_t index,
                           int mode) = 0;
};

// Reads the file as a PACK archive, which then keeps it as its source; null
// when it is not one, and the file stays the caller's.
std::unique_ptr<PackFile> OpenPackArchive(VFile* file);

}  // namespace zrn
