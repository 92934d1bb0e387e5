#pragma once
// One mount of the engine file system: a directory on disk, a PACK archive
// or an older data bank, with the name that "$name:" prefixes select. The
// mount list holds one reference and every open-file handle on the mount one
// more, so a mount taken out of the list lives until its last file closes.

#include <cstdint>
#include <memory>
#include <string>

#include "core/ref_count.h"
#include "src/system/pack_file.h"

namespace zrn {

enum class MountKind : int32_t {
  Directory = 0,
  PackArchive = 1,
  Bank = 2,
  // Written to and made virtual like a directory; nothing creates it.
  DirectoryLike = 3,
};

// Mount flags that mean something to the file system.
inline constexpr uint32_t kMountRemovableByConfig = 2;

class FileSystemDef : public RefCountSafe {
 public:
  FileSystemDef(MountKind kind, std::string path, std::string name, uint32_t flags,
                uintptr_t userData, std::unique_ptr<PackFile> archive = nullptr)
      : archive_(std::move(archive)),
        path_(std::move(path)),
        name_(std::move(name)),
        kind_(kind),
        flags_(flags),
        userData_(userData) {}

  MountKind Kind() const { return kind_; }
  bool IsDirectory() const {
    return kind_ == MountKind::Directory || kind_ == MountKind::DirectoryLike;
  }
  PackFile* Archive() const { return archive_.get(); }
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  uint32_t Flags() const { return flags_; }
  // For bank mounts the bank's index in the bank list.
  uintptr_t UserData() const { return userData_; }

 private:
  std::unique_ptr<PackFile> archive_;
  const std::string path_;
  const std::string name_;
  const MountKind kind_;
  const uint32_t flags_;
  const uintptr_t userData_;
};

}  // namespace zrn
