/*
 * Carries the engine file system's opens, reads, writes, searches and folder operations to a POSIX
 * disk. A path is resolved to a disk path and opened, and WrapOpenedFile then pairs the open file
 * with a handle in a PhysFilePosix. Closing that object releases the handle, but while others
 * still hold it the open disk file moves to a small kept list, from which ReopenDiskFile can take
 * it without opening again. The mount lock guards that list and the executable's folder, and the
 * I/O lock is held around each disk write. Searches snapshot one folder's matching names at a time
 * and read each record as it is delivered.
 */
#include "src/system/file_system_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_resolver.h"
#include "platform/process.h"
#include "platform/user_folders.h"
#include "src/system/engine_log.h"
#include "src/system/phys_file.h"
#include "src/system/wildcard.h"

namespace zrn {
namespace {

// Writes are cut to this size because the I/O lock is taken per chunk, so other threads get a turn
// between the chunks of a large write.
constexpr uint32_t kWriteChunk = 32768;
// Only the low eight bits choose the access, so a mode with higher bits set still compares equal
// to a plain read or append once masked.
constexpr int kModeMask = 0xFF;

// One value per thread: a failure must be fetched on the thread whose call failed, and another
// thread's calls cannot overwrite it.
thread_local int32_t tLastIOError = 0;

// The first matching test wins, so the order matters: append outranks update, update outranks
// read, and a mode with both the read and write bits never reaches Create. A mode with none of
// these bits reads.
platform::PhysicalFile::Access AccessFor(int mode) {
  const int proper = mode & kModeMask;
  if ((proper & kFileOpenAppend) != 0) return platform::PhysicalFile::Access::OpenAlways;
  if ((proper & kFileOpenUpdate) != 0) return platform::PhysicalFile::Access::Update;
  if ((proper & kFileOpenRead) != 0) return platform::PhysicalFile::Access::Read;
  if ((proper & kFileOpenWrite) != 0) return platform::PhysicalFile::Access::Create;
  return platform::PhysicalFile::Access::Read;
}

// Compares the whole low byte instead of single bits, so anything but a plain write or a plain
// read logs as A.
char AccessLetter(int mode) {
  const int proper = mode & kModeMask;
  if (proper == kFileOpenWrite) return 'W';
  if (proper == kFileOpenRead) return 'R';
  return 'A';
}

// Trailing separators are dropped first, so "/data/maps/" gives "maps"; a lone "/" gives an empty
// name. The result is a view into the argument and must not outlive it.
std::string_view LastName(std::string_view path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// These errors speak of the device and not of the file, and are reported to callers as
// kIOErrorDeviceNotReady.
bool IsDeviceError(int error) {
  return error == EIO || error == ENODEV || error == ENXIO;
}

// Names that an engine path could not spell are left out of searches.
bool IsValidName(const std::string& name) {
  // POSIX allows backslashes, colons and wildcards in file names, while the engine reads them as
  // separators, prefixes or patterns.
  return name != "." && name != ".." && name.find_first_of("?<>:\"/\\|*") == std::string::npos;
}

// A folder that already ends in a slash gets no second one, so "/" and "a" give "/a"; an empty
// folder leaves the name relative.
std::string JoinDisk(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Creates the folder and each missing folder above it, from the top down.
bool CreateWithParents(const std::string& diskPath) {
  // The common case ends here without walking the levels. A file standing at the path counts as
  // failure.
  if (const std::optional<platform::DiskEntry> entry = platform::DiskEntryAt(diskPath))
    return entry->isFolder;
  // The search for slashes starts at index 1 so that the root does not yield an empty level:
  // "/a/b/c" makes "/a", "/a/b", then "/a/b/c". A level that is already there counts as success,
  // also when another thread has just made it.
  for (size_t slash = diskPath.find('/', 1);; slash = diskPath.find('/', slash + 1)) {
    const std::string level = slash == std::string::npos ? diskPath : diskPath.substr(0, slash);
    const platform::FolderCreation made = platform::MakeFolder(level);
    if (made != platform::FolderCreation::Created && made != platform::FolderCreation::AlreadyThere)
      return false;
    // The pass without a further slash made the full path. The return must come before the loop's
    // step, where npos + 1 would wrap to 0 and start the walk again.
    if (slash == std::string::npos) return true;
  }
}

// False means the entry has gone, for instance deleted since its folder was listed; data is then
// left as it was. A time that does not convert becomes a default DateTime and does not fail the
// record.
bool FillFromDisk(const std::string& diskFolder, const std::string& name, FindData& data) {
  const std::optional<platform::DiskEntry> entry =
      platform::DiskEntryAt(JoinDisk(diskFolder, name), true);
  if (!entry) return false;
  data = FindData{};
  data.name = name;
  data.attributes = IFileSystemPosix::AttributesOf(*entry, name);
  data.creationTime = UniversalDateTimeFromSeconds(entry->creationTime).value_or(DateTime{});
  data.lastWriteTime = UniversalDateTimeFromSeconds(entry->modifyTime).value_or(DateTime{});
  data.size = entry->size;
  data.secondSize = entry->size;
  return true;
}

}  // namespace

// ----------------------------------------------------------- physical file --

class PhysFilePosix final : public PhysFile {
 public:
  // Takes over the reference that CreateHandle made for the handle; the destructor gives it back.
  PhysFilePosix(IFileSystemPosix& fileSystem, int32_t handle, platform::PhysicalFile file,
                std::string diskPath, uint32_t size, bool keepable)
      : PhysFile(fileSystem, size),
        fileSystem_(fileSystem),
        handle_(handle),
        file_(std::move(file)),
        diskPath_(std::move(diskPath)),
        keepable_(keepable) {}

  // Returns 0 or an I/O error code, with the bytes read in delivered. The read names its offset,
  // so it neither uses nor moves the file's position.
  int32_t FillPage(void* buffer, uint32_t offset, uint32_t size, uint32_t& delivered) override {
    delivered = 0;
    // A nonzero answer from the observer becomes the result of the read, and the disk is not
    // touched; delivered is already 0 by then.
    if (PageReadObserver* const observer = fileSystem_.pageReadObserver_.load()) {
      if (const int32_t injected = observer->BeforePageRead(diskPath_, offset, size))
        return injected;
    }
    int error = 0;
    delivered = static_cast<uint32_t>(file_.ReadAt(buffer, offset, size, &error));
    if (error == 0) return 0;
    EngineLog(kLogError, kLogChannelFileSystem, "Reading \"%s\" failed: %s", diskPath_.c_str(),
              std::strerror(error));
    return IsDeviceError(error) ? kIOErrorDeviceNotReady : kIOErrorReadFailed;
  }

  // Returns the bytes that reached the disk, which may be fewer than count. 70000 bytes go out as
  // 32768, 32768 and 4464; if the second chunk stops after 1000, the result is 33768 and the
  // position moves by just that much.
  uint32_t Write(const void* data, uint32_t count) override {
    // Cached pages would go on showing the bytes before the write.
    fileSystem_.ReleaseFilePages(*this);
    const char* bytes = static_cast<const char*>(data);
    uint32_t total = 0;
    uint32_t position = GetPos();
    while (total < count) {
      const uint32_t chunk = std::min(count - total, kWriteChunk);
      const size_t written = fileSystem_.WriteChunk(file_, bytes + total, position, chunk);
      position += static_cast<uint32_t>(written);
      total += static_cast<uint32_t>(written);
      // A short chunk ends the write: going on would leave a gap, since the next bytes would land
      // where the missing ones belong.
      if (written < chunk) break;
    }
    SetPosition(position);
    // Writing inside the file must not shrink it: 100 bytes written at 200 in a file of 1000 end
    // at 300, and the size stays 1000.
    SetSize(std::max(GetSize(), position));
    return total;
  }

  // Ends the object, so the caller's pointer is dead afterwards. The pages go back to the pool
  // while the file still exists, and the destructor then releases the handle.
  void Close() override {
    fileSystem_.ReleaseFilePages(*this);
    delete this;
  }

  // The record carries the path stored with the handle as its name, while the hidden bit is judged
  // by the last name on disk. The entry is read from the open file, not looked up again by path.
  bool GetInfo(FindData& data) override {
    const std::optional<platform::DiskEntry> entry = file_.Entry();
    if (!entry) return false;
    data = FindData{};
    data.name = fileSystem_.GetHandlePath(handle_);
    data.attributes = IFileSystemPosix::AttributesOf(*entry, LastName(diskPath_));
    data.creationTime = DateTimeFromSeconds(entry->creationTime).value_or(DateTime{});
    data.lastWriteTime = DateTimeFromSeconds(entry->modifyTime).value_or(DateTime{});
    data.size = entry->size;
    data.secondSize = entry->size;
    return true;
  }

  // The last-write time and the read-only bit; the disk keeps no settable
  // creation time, and the other bits have no counterpart.
  bool SetInfo(const FindData& data) override {
    // Converted before anything is changed, so a time that cannot be expressed leaves both the
    // time and the read-only bit untouched.
    const std::optional<int64_t> seconds = SecondsFromLocalDateTime(data.lastWriteTime);
    if (!seconds) {
      EngineLog(kLogError, kLogChannelFileSystem,
                "File system: \"%s\" cannot take the time %04u-%02u-%02u %02u:%02u:%02u",
                diskPath_.c_str(), data.lastWriteTime.year, data.lastWriteTime.month,
                data.lastWriteTime.day, data.lastWriteTime.hour, data.lastWriteTime.minute,
                data.lastWriteTime.second);
      return false;
    }
    if (!file_.SetModifyTime(*seconds)) return false;
    // Missing attributes here mean that the caller wants to set the time alone. The time has
    // already been written, and it stays written if the change of the read-only bit below fails.
    if (data.attributes == kFileAttributesMissing) return true;
    return platform::SetOwnerWritable(diskPath_, (data.attributes & kFileAttributeReadOnly) == 0);
  }

  int32_t HandleId() const override { return handle_; }

 private:
  // The file is passed by reference because it may be moved into the kept list. If it is not, it
  // closes when the members are destroyed, which is after the mount lock taken in the call has
  // been released.
  ~PhysFilePosix() { fileSystem_.ReleaseClosingHandle(handle_, file_, keepable_); }

  IFileSystemPosix& fileSystem_;
  const int32_t handle_;
  platform::PhysicalFile file_;
  const std::string diskPath_;
  // Opened for reading from a directory mount: the same disk file serves a
  // reopen by the handle.
  const bool keepable_;
};

IFileSystemPosix::~IFileSystemPosix() {
  RemoveAllFileSystems();
  // Declared outside the locked block, so the kept disk files close after the lock is released.
  std::vector<KeptFile> kept;
  {
    std::lock_guard<std::recursive_mutex> lock(MountLock());
    kept.swap(keptFiles_);
  }
}

// Gives up a closing file's reference to its handle and keeps the disk file open if the handle
// lives on. With two references to the handle, closing the file leaves one, and a later
// ReopenDiskFile can pick the file up. With none left, nobody could ask for it by that handle.
void IFileSystemPosix::ReleaseClosingHandle(int32_t handle, platform::PhysicalFile& file, bool keepable) {
  // Closed after the lock, so that no disk call waits under it.
  platform::PhysicalFile dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(MountLock());
    // The base method is named explicitly because the override in this class would also search the
    // kept list. Returning here leaves the file with its owner, which then closes it.
    if (IFileSystem::ReleaseHandle(handle) <= 0 || !keepable || !file.IsOpen()) return;
    // New files join at the back, so the front is the one kept longest. It is moved out before the
    // erase, since erasing the entry would close the file under the lock.
    if (keptFiles_.size() >= kKeptFileLimit) {
      dropped = std::move(keptFiles_.front().file);
      keptFiles_.erase(keptFiles_.begin());
    }
    keptFiles_.push_back({handle, std::move(file)});
  }
}

// The caller must hold the mount lock. The entry leaves the list together with the file, so one
// open file never serves two readers; the result is not open when nothing was kept for the handle.
platform::PhysicalFile IFileSystemPosix::TakeKeptFile(int32_t handle) {
  const auto kept = std::find_if(keptFiles_.begin(), keptFiles_.end(),
                                 [handle](const KeptFile& entry) { return entry.handle == handle; });
  if (kept == keptFiles_.end()) return {};
  platform::PhysicalFile file = std::move(kept->file);
  keptFiles_.erase(kept);
  return file;
}

int32_t IFileSystemPosix::ReleaseHandle(int32_t id) {
  // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the guard
  // lets go first and the disk file closes after it.
  platform::PhysicalFile dropped;
  std::lock_guard<std::recursive_mutex> lock(MountLock());
  const int32_t left = IFileSystem::ReleaseHandle(id);
  // With the last reference gone no reopen by this id can follow, so the kept file would only
  // occupy a place in the list.
  if (left == 0) dropped = TakeKeptFile(id);
  return left;
}

size_t IFileSystemPosix::KeptFileCount() const {
  std::lock_guard<std::recursive_mutex> lock(MountLock());
  return keptFiles_.size();
}

// Returns the bytes written; fewer than size means the write failed or stopped early.
size_t IFileSystemPosix::WriteChunk(platform::PhysicalFile& file, const void* data,
                                    uint64_t position, size_t size) {
  int error = 0;
  size_t written = 0;
  {
    // The lock covers the disk call alone, so other threads' I/O does not wait for the log lines
    // below.
    std::lock_guard<std::mutex> lock(IoLock());
    written = file.WriteAt(data, position, size, &error);
  }
  if (written < size) {
    EngineLog(kLogError, kLogChannelFileSystem, "WriteFile failed with %d", error);
    if (IsDeviceError(error)) SetLastIOError(kIOErrorDeviceNotReady);
    if (written == 0) {
      SetLastIOError(kIOErrorNothingWritten);
      EngineLog(kLogError, kLogChannelFileSystem,
                "WriteFile failed with %d when trying to write %d bytes", error,
                static_cast<int>(size));
    }
  }
  return written;
}

// Opens the path as given and, for one that starts with "./" or ".\", tries again from the
// executable's folder if that fails. Null when neither opens.
VFile* IFileSystemPosix::CreatePhysFile(FileSystemDef* mount, const char* name,
                                        const std::string& physicalPath, int mode) {
  const platform::PhysicalFile::Access access = AccessFor(mode);
  // Each attempt that resolves overwrites disk, so after a success it names the file that was
  // really opened. That path is used later for logging, attributes and reopening.
  const auto open = [&](const std::string& path, std::string& disk) {
    const std::optional<std::string> resolved = DiskPathOf(path);
    if (!resolved) return platform::PhysicalFile();
    disk = *resolved;
    if (access != platform::PhysicalFile::Access::Read &&
        access != platform::PhysicalFile::Access::Update) {
      // Read-only refuses writes whoever runs the server, as it does on the
      // system the data comes from.
      const std::optional<platform::DiskEntry> entry = platform::DiskEntryAt(disk);
      // A missing file has no entry and passes, because the accesses that get here are Create and
      // OpenAlways.
      if (entry && !entry->ownerWritable) return platform::PhysicalFile();
    }
    return platform::PhysicalFile::Open(disk, access);
  };
  std::string disk;
  platform::PhysicalFile file = open(physicalPath, disk);
  if (!file.IsOpen() && physicalPath.size() > 2 && physicalPath[0] == '.' &&
      (physicalPath[1] == '\\' || physicalPath[1] == '/')) {
    // Reads open without the mount lock; the profile mount sets this under it.
    std::string executableDirectory;
    {
      std::lock_guard<std::recursive_mutex> lock(MountLock());
      // Copied so that the second attempt, with its path look-up and open, runs without the lock.
      executableDirectory = executableDirectory_;
    }
    // The stored folder ends in a slash, so dropping the first two characters is enough:
    // "/opt/game/" and ".\data\a.txt" give "/opt/game/data\a.txt", whose separators DiskPathOf
    // settles.
    if (!executableDirectory.empty()) file = open(executableDirectory + physicalPath.substr(2), disk);
  }
  if (!file.IsOpen()) return nullptr;
  return WrapOpenedFile(mount, name != nullptr ? name : physicalPath, std::move(file), std::move(disk), mode);
}

VFile* IFileSystemPosix::ReopenDiskFile(int32_t handle, FileSystemDef* mount, const std::string& name,
                                        const std::string& diskPath, int mode) {
  // Other accesses go back to the caller for a look-up by name, which also brings the read-only
  // check in CreatePhysFile.
  if (AccessFor(mode) != platform::PhysicalFile::Access::Read) return nullptr;
  platform::PhysicalFile file;
  {
    std::lock_guard<std::recursive_mutex> lock(MountLock());
    file = TakeKeptFile(handle);
  }
  // Nothing may be kept, because the file was pushed out by newer ones, was already taken by
  // another reopen or is still in use. The stored disk path then serves, again without a search
  // through the mounts.
  if (!file.IsOpen()) file = platform::PhysicalFile::Open(diskPath, platform::PhysicalFile::Access::Read);
  if (!file.IsOpen()) return nullptr;
  return WrapOpenedFile(mount, name, std::move(file), diskPath, mode);
}

// Shared last step of a first open and a reopen. The file is taken by value, so each early return
// closes it.
VFile* IFileSystemPosix::WrapOpenedFile(FileSystemDef* mount, const std::string& name,
                                        platform::PhysicalFile file, std::string disk, int mode) {
  // Just opened: the size its open found is the size now.
  const uint64_t size = file.SizeWhenOpened();
  // Sizes and positions are 32-bit: 4294967295 bytes still open, one more is refused. The test
  // comes before the handle is created, so a refusal leaves no handle to release.
  if (size > UINT32_MAX) {
    EngineLog(kLogError, kLogChannelFileSystem,
              "File system: \"%s\" is larger than 4 GiB and cannot be opened", disk.c_str());
    return nullptr;
  }
  // Only a directory mount's file is reopened from its disk path.
  const int32_t handle = CreateHandle(mount, name, 0, mount != nullptr && mount->IsDirectory() ? disk : std::string());
  if (handle == FileHandleTable::kNoHandle) return nullptr;
  // Matches what ReopenDiskFile accepts, a plain read; a file opened for writing must not wait in
  // the kept list, where its access would not fit the next reader.
  const bool keepable = AccessFor(mode) == platform::PhysicalFile::Access::Read && mount != nullptr &&
                        mount->IsDirectory();
  auto* const opened = new PhysFilePosix(*this, handle, std::move(file), std::move(disk),
                                         static_cast<uint32_t>(size), keepable);
  // Write starts at the current position, so an append to a 500-byte file has to begin at 500.
  if ((mode & kModeMask) == kFileOpenAppend) opened->Seek(size, 0);
  // The first page is on its way before the first read asks for it.
  if ((mode & kModeMask) == kFileOpenRead && (mode & kFileOpenNoReadAhead) == 0)
    opened->Prefetch(0, 1);
  LogAccess(" %c %s\n", AccessLetter(mode), name.c_str());
  return opened;
}

// The bits add up: a folder ".cache" without owner write permission is a directory, read-only and
// hidden. "." and ".." are not hidden, and a plain writable file yields 0.
int32_t IFileSystemPosix::AttributesOf(const platform::DiskEntry& entry, std::string_view name) {
  int32_t attributes = 0;
  if (entry.isFolder) attributes |= kFileAttributeDirectory;
  if (!entry.ownerWritable) attributes |= kFileAttributeReadOnly;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kFileAttributeHidden;
  return attributes;
}

// Unlike Exists, this has to read the entry even when the resolver knows that the name is there,
// because the bits come from it. A file that vanished in between is reported as missing.
int32_t IFileSystemPosix::GetAttributes(const std::string& physicalPath) {
  if (!FitsDiskPath(physicalPath)) return kFileAttributesMissing;
  const std::optional<platform::ResolvedDiskPath> disk = platform::DiskPaths().Lookup(physicalPath);
  // A name the resolver's folder listings know to be absent costs no disk access.
  if (!disk || disk->presence == platform::DiskPresence::Absent) return kFileAttributesMissing;
  const std::optional<platform::DiskEntry> entry = platform::DiskEntryAt(disk->path);
  return entry ? AttributesOf(*entry, LastName(disk->path)) : kFileAttributesMissing;
}

bool IFileSystemPosix::Exists(const std::string& physicalPath) {
  if (!FitsDiskPath(physicalPath)) return false;
  const std::optional<platform::ResolvedDiskPath> disk = platform::DiskPaths().Lookup(physicalPath);
  if (!disk) return false;
  // A known answer is taken without touching the disk; only Unknown costs a read of the entry.
  if (disk->presence != platform::DiskPresence::Unknown)
    return disk->presence == platform::DiskPresence::Present;
  return platform::DiskEntryAt(disk->path).has_value();
}

// Checked before the resolver sees the path. A length equal to the limit still fits; a longer one
// is logged, and the callers then treat the path as missing or unresolvable.
bool IFileSystemPosix::FitsDiskPath(const std::string& physicalPath) {
  if (physicalPath.size() <= kMaxPhysicalPathLength) return true;
  EngineLog(kLogError, kLogChannelFileSystem, "File system: a path of %zu characters is too long",
            physicalPath.size());
  return false;
}

std::optional<std::string> IFileSystemPosix::DiskPathOf(const std::string& physicalPath) {
  if (!FitsDiskPath(physicalPath)) return std::nullopt;
  return platform::DiskPaths().Resolve(physicalPath);
}

// ------------------------------------------------------------------ mounts --

void IFileSystemPosix::MountProfile(const char* path) {
  const std::string folder = platform::ExecutableFolder();
  {
    // Opens on other threads read it under the same lock.
    std::lock_guard<std::recursive_mutex> lock(MountLock());
    // The trailing slash lets CreatePhysFile append the rest of a path directly. Empty means the
    // folder is unknown and switches that second attempt off.
    executableDirectory_ = folder.empty() ? std::string() : folder + "/";
  }
  const std::string given = path != nullptr ? path : "";
  std::string directory;
  // A physical path is used as it stands; anything else is placed below the documents folder, so
  // "Saves\Slot" becomes "Saves/Slot" there.
  if (!given.empty() && ClassifyEnginePath(given).kind == EnginePathKind::Physical &&
      given[0] != '$') {
    directory = given;
  } else if (const std::optional<std::string> documents = platform::DocumentsFolder()) {
    directory = given.empty() ? *documents : *documents + "/" + WithSlashes(given);
  } else {
    directory = executableDirectory_;
  }
  // Neither a documents folder nor the executable's folder is known, so no profile is mounted.
  if (directory.empty()) return;
  // Made before mounting; its result is not looked at, and a failure to mount is what gets logged.
  MakeDirectories(directory.c_str());
  // The mount list ascends by order, so 1000 puts the profile behind mounts of lower order and
  // ahead of the one CreateFileSystemPosix adds at 2001.
  if (!AddPath(directory.c_str(), 1, "profile", 1000, 0)) {
    EngineLog(kLogWarning, kLogChannelFileSystem, "Can't add filesystem directory \"%s\"",
              directory.c_str());
  }
}

// ----------------------------------------------------------------- searches --

class VFindFilePosix final : public VFindFile {
 public:
  // A search works in one of two ways: through disk folders, this mount's first and then those of
  // laterMounts, or through the items of an archive once StartArchive was called. The references
  // keep the later mounts alive if they are unmounted while the search is open.
  VFindFilePosix(std::vector<Ref<FileSystemDef>> laterMounts, std::string directoryPart,
                 std::string namePattern)
      : laterMounts_(std::move(laterMounts)),
        directoryPart_(std::move(directoryPart)),
        namePattern_(std::move(namePattern)) {}

  // The valid matches of a disk folder, in listing order.
  bool Start(const std::string& diskFolder) {
    // The names are fixed here, so files created later are not found, while sizes and times are
    // read as each record is delivered.
    diskFolder_ = diskFolder;
    names_.clear();
    next_ = 0;
    for (std::string& name : platform::ListDirectorySorted(diskFolder)) {
      if (IsValidName(name) && MatchWildcard(name.c_str(), namePattern_.c_str()))
        names_.push_back(std::move(name));
    }
    return !names_.empty();
  }

  // The given item is the match whose record the archive's FindFirst has already filled in, so
  // FindNext goes on behind it and does not deliver it twice.
  void StartArchive(PackFile* archive, const pak::PackItem* first, std::string pattern) {
    archive_ = archive;
    item_ = first;
    archivePattern_ = std::move(pattern);
  }

  bool FindNext(FindData& data) override {
    if (archive_ != nullptr) {
      // Once the archive has no further match the item stays null, and later calls keep returning
      // false.
      item_ = item_ != nullptr ? archive_->FindNext(item_, archivePattern_.c_str(), data) : nullptr;
      return item_ != nullptr;
    }
    // Names that vanished since the listing are passed over, and an exhausted folder leads on to
    // the next mount. Names are not compared across mounts, so a file present in two of them is
    // delivered twice.
    while (true) {
      while (next_ < names_.size()) {
        if (FillFromDisk(diskFolder_, names_[next_++], data)) return true;
      }
      if (!StartNextMount()) return false;
    }
  }

  // The first match, for FindFile's record.
  bool First(FindData& data) { return FindNext(data); }

  void Close() override { delete this; }

 private:
  ~VFindFilePosix() override = default;

  // Later directory mounts with a directory of their own continue the search.
  bool StartNextMount() {
    while (!laterMounts_.empty()) {
      // A reference of its own, because the erase below drops the one in the list.
      const Ref<FileSystemDef> mount = laterMounts_.front();
      laterMounts_.erase(laterMounts_.begin());
      if (!mount->IsDirectory() || mount->Path().empty()) continue;
      const std::optional<std::string> physical = JoinMountPath(mount->Path(), directoryPart_);
      if (!physical) continue;
      const std::optional<std::string> disk = platform::DiskPaths().Resolve(*physical);
      if (disk && Start(*disk)) return true;
    }
    return false;
  }

  std::vector<Ref<FileSystemDef>> laterMounts_;
  const std::string directoryPart_;
  const std::string namePattern_;
  std::string diskFolder_;
  std::vector<std::string> names_;
  size_t next_ = 0;
  PackFile* archive_ = nullptr;
  const pak::PackItem* item_ = nullptr;
  std::string archivePattern_;
};

// On success data already holds the first match and the caller owns the search, which ends with
// Close; FindNext supplies the second match onwards. The mounts are tried in search order until
// one has a match.
VFindFile* IFileSystemPosix::FindFile(const char* pattern, FindData& data, uint32_t flags,
                                      int32_t mountIndex) {
  EnginePath parsed;
  std::vector<Ref<FileSystemDef>> mounts;
  bool restricted = false;
  if (!SelectMounts(pattern, mountIndex, parsed, mounts, restricted)) return nullptr;
  // Slashes are unified first, so one cut splits either style: "maps\*.map" gives the folder
  // "maps" and the pattern "*.map". Without a separator the folder part is empty.
  const std::string slashed = WithSlashes(parsed.rest);
  const size_t cut = slashed.find_last_of('/');
  const std::string directoryPart =
      cut == std::string::npos ? std::string() : slashed.substr(0, cut);
  const std::string namePattern = cut == std::string::npos ? slashed : slashed.substr(cut + 1);

  if (parsed.kind == EnginePathKind::Physical) {
    const std::optional<std::string> disk =
        DiskPathOf(directoryPart.empty() ? std::string(".") : directoryPart);
    if (!disk) return nullptr;
    auto* const search = new VFindFilePosix({}, directoryPart, namePattern);
    if (search->Start(*disk) && search->First(data)) return search;
    search->Close();
    return nullptr;
  }
  for (size_t i = 0; i < mounts.size(); ++i) {
    FileSystemDef* const mount = mounts[i].Get();
    if (mount->IsDirectory()) {
      const std::optional<std::string> physical = JoinMountPath(mount->Path(), directoryPart);
      const std::optional<std::string> disk = physical ? DiskPathOf(*physical) : std::nullopt;
      if (!disk) continue;
      std::vector<Ref<FileSystemDef>> later;
      // The mounts behind this one go along so that FindNext can continue into them. A search
      // limited by name or index gets none and ends with its mount.
      if (!restricted)
        later.assign(mounts.begin() + static_cast<std::ptrdiff_t>(i) + 1, mounts.end());
      auto* const search = new VFindFilePosix(std::move(later), directoryPart, namePattern);
      // Start looks in this mount's folder alone. Without a match the search is closed and the
      // loop goes on, so an archive or bank next in order still gets its turn.
      if (search->Start(*disk) && search->First(data)) return search;
      search->Close();
    } else if (mount->Kind() == MountKind::PackArchive && (flags & kFindIncludeArchives) != 0) {
      const pak::PackItem* const first = mount->Archive()->FindFirst(slashed.c_str(), data);
      if (first != nullptr) {
        // Given no later mounts, a search that begins in an archive ends with that archive.
        auto* const search = new VFindFilePosix({}, directoryPart, namePattern);
        search->StartArchive(mount->Archive(), first, namePattern);
        return search;
      }
    } else if (mount->Kind() == MountKind::Bank && (flags & kFindIncludeArchives) != 0) {
      if (VFindFile* const search = FindInBank(*mount, WithBackslashes(parsed.rest), data))
        return search;
    }
  }
  return nullptr;
}

// ------------------------------------------------------ deletion, folders --

bool IFileSystemPosix::DeleteFile(const char* path) {
  // Held throughout, so the mounts cannot change between the selection and the removal.
  std::lock_guard<std::recursive_mutex> lock(MountLock());
  EnginePath parsed;
  std::vector<Ref<FileSystemDef>> mounts;
  bool restricted = false;
  if (!SelectMounts(path, -1, parsed, mounts, restricted)) return false;
  const auto remove = [](const std::string& disk, const platform::DiskEntry& entry) {
    // POSIX asks for write permission on the folder, not on the file, when removing, so the
    // read-only rule has to be enforced here.
    if (!entry.ownerWritable) return false;
    return entry.isFolder ? platform::RemoveEmptyFolder(disk) : platform::RemoveFile(disk);
  };
  if (parsed.kind == EnginePathKind::Physical) {
    const std::optional<std::string> disk = DiskPathOf(path);
    const std::optional<platform::DiskEntry> entry =
        disk ? platform::DiskEntryAt(*disk) : std::nullopt;
    return entry && remove(*disk, *entry);
  }
  for (const Ref<FileSystemDef>& mount : mounts) {
    if (!mount->IsDirectory()) continue;
    const std::optional<std::string> physical = JoinMountPath(mount->Path(), parsed.rest);
    const std::optional<std::string> disk = physical ? DiskPathOf(*physical) : std::nullopt;
    if (!disk) continue;
    // The first mount that has the entry decides, even when the removal fails. A file of the same
    // name in a later mount stays and is what the path finds next.
    if (const std::optional<platform::DiskEntry> entry = platform::DiskEntryAt(*disk))
      return remove(*disk, *entry);
  }
  return false;
}

// Creates a single level; a folder that is already there counts as success.
bool IFileSystemPosix::MakeDirectory(const char* path) {
  EnginePath parsed;
  std::vector<Ref<FileSystemDef>> mounts;
  bool restricted = false;
  if (!SelectMounts(path, -1, parsed, mounts, restricted)) return false;
  const auto made = [](platform::FolderCreation result) {
    return result == platform::FolderCreation::Created ||
           result == platform::FolderCreation::AlreadyThere;
  };
  if (parsed.kind == EnginePathKind::Physical) {
    const std::optional<std::string> disk = DiskPathOf(path);
    return disk && made(platform::MakeFolder(*disk));
  }
  for (const Ref<FileSystemDef>& mount : mounts) {
    if (!mount->IsDirectory()) continue;
    const std::optional<std::string> physical = JoinMountPath(mount->Path(), parsed.rest);
    const std::optional<std::string> disk = physical ? DiskPathOf(*physical) : std::nullopt;
    if (!disk) continue;
    const platform::FolderCreation result = platform::MakeFolder(*disk);
    if (made(result)) return true;
    // A missing parent ends the attempt, while other failures let the next directory mount try.
    if (result == platform::FolderCreation::ParentMissing) return false;
  }
  return false;
}

bool IFileSystemPosix::MakeDirectories(const char* path) {
  EnginePath parsed;
  std::vector<Ref<FileSystemDef>> mounts;
  bool restricted = false;
  if (!SelectMounts(path, -1, parsed, mounts, restricted)) return false;
  if (parsed.kind == EnginePathKind::Physical) {
    const std::optional<std::string> disk = DiskPathOf(path);
    return disk && CreateWithParents(*disk);
  }
  for (const Ref<FileSystemDef>& mount : mounts) {
    if (!mount->IsDirectory()) {
      if (restricted) return false;
      continue;
    }
    const std::optional<std::string> physical = JoinMountPath(mount->Path(), parsed.rest);
    const std::optional<std::string> disk = physical ? DiskPathOf(*physical) : std::nullopt;
    // The first directory mount decides: a failure here does not fall through to a later one, so
    // the folders are not spread over several mounts.
    return disk && CreateWithParents(*disk);
  }
  return false;
}

// Works on the text alone and does not check that the file exists. With "/home/game" as the
// current folder, "./a" and "a" both give "/home/game/a", and null or an empty path gives the
// folder itself. "../a" is joined as it is, not folded.
std::string IFileSystemPosix::GetFullPath(const char* path) {
  const std::string given = WithSlashes(path != nullptr ? path : "");
  if (given == "." || given.rfind("./", 0) == 0) return platform::CurrentFolder() + given.substr(1);
  if (!given.empty() && given[0] == '/') return given;
  const std::string current = platform::CurrentFolder();
  return given.empty() ? current : JoinDisk(current, given);
}

int32_t IFileSystemPosix::GetLastIOError() {
  // Reading clears the code: a second call without a new failure returns 0.
  return std::exchange(tLastIOError, 0);
}

void IFileSystemPosix::SetLastIOError(int32_t code) {
  tLastIOError = code;
}

std::unique_ptr<IFileSystemPosix> CreateFileSystemPosix(const char* profilePath, bool accessLog) {
  auto fileSystem = std::make_unique<IFileSystemPosix>(accessLog);
  // Order -1 puts the current folder ahead of mounts with orders from 0 up, so its files hide
  // theirs.
  fileSystem->AddPath(".\\", 0, "CurrentDir", -1, 0);
  fileSystem->AddBanks();
  fileSystem->AddFileSystem(nullptr, "", 0, "", 2001, 0);
  return fileSystem;
}

}  // namespace zrn
