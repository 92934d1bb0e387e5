/*
 * Reads an archive's directory tree into memory and serves its uncompressed entries as read-only
 * files. OpenPackArchive walks the chunks, keeps the HEAD bytes and lets ReadTree turn the FILE
 * chunk into a tree of PackItem objects, which the root owns through its children. Paths are
 * resolved from the root one component at a time, while files_ gives the same file items by
 * number. OpenEntry turns a number into an UncompressedFile, whose reads come back to the archive
 * and go under one lock to the shared source. The archive must therefore outlive the files opened
 * from it.
 */
#include "src/system/pack_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory/global_allocator.h"
#include "src/system/file_access.h"
#include "src/system/file_system_core.h"
#include "src/system/iff_input.h"
#include "src/system/name_hash_map.h"
#include "src/system/streams.h"
#include "src/system/wildcard.h"

namespace zrn {
namespace pak {

class PackItemDirectory;

// Name, parent and slot are fixed at construction, because the parent's index keeps a pointer to
// the name's characters and FindNext continues from the slot. The root is the one item without a
// parent.
class PackItem {
 public:
  PackItem(std::string name, PackItemDirectory* parent, uint32_t slot)
      : name_(std::move(name)), parent_(parent), slot_(slot) {}
  virtual ~PackItem() = default;
  PackItem(const PackItem&) = delete;
  PackItem& operator=(const PackItem&) = delete;

  virtual bool IsFile() const { return false; }
  virtual bool IsDirectory() const { return false; }

  const std::string& Name() const { return name_; }
  PackItemDirectory* Parent() const { return parent_; }
  // The item's place among its parent's children.
  uint32_t Slot() const { return slot_; }

 private:
  const std::string name_;
  PackItemDirectory* const parent_;
  const uint32_t slot_;
};

// The in-memory form of the 20 bytes of a file entry. The offset counts from the start of the
// archive's source, length is the size a reader sees, and storedLength is reported as the second
// size.
struct FileRecord {
  uint32_t offset = 0;
  uint32_t storedLength = 0;
  uint32_t length = 0;
  uint32_t kept32 = 0;
  uint16_t kept16 = 0;
  uint8_t kept8 = 0;
  uint8_t compressed = 0;
};

class PackItemFile final : public PackItem {
 public:
  PackItemFile(std::string name, PackItemDirectory* parent, uint32_t slot, const FileRecord& record,
               uint32_t index)
      : PackItem(std::move(name), parent, slot), record_(record), index_(index) {}

  bool IsFile() const override { return true; }
  const FileRecord& Record() const { return record_; }
  uint32_t Index() const { return index_; }

 private:
  const FileRecord record_;
  const uint32_t index_;
};

class PackItemDirectory final : public PackItem {
 public:
  PackItemDirectory(std::string name, PackItemDirectory* parent, uint32_t slot, uint32_t childCount)
      : PackItem(std::move(name), parent, slot), children_(childCount) {
    // At most half full: one short probe sequence per path component.
    uint32_t capacity = 4;
    while (capacity < 2 * uint64_t{childCount}) capacity *= 2;
    // Five children ask for 10 slots and get 16, which lets Place add them all without the table
    // growing.
    index_.Rehash(capacity);
  }

  bool IsDirectory() const override { return true; }

  // Slots of kinds the reader does not know stay empty.
  const std::vector<std::unique_ptr<PackItem>>& Children() const { return children_; }
  // The child's slot must be below the count the directory was made with. The table borrows the
  // name's characters, which stay put because the child lives on the heap. When a sibling has an
  // equal name, Insert keeps the earlier one: the later item is still listed and numbered, but
  // Find returns the first.
  void Place(std::unique_ptr<PackItem> child) {
    PackItem* const item = child.get();
    children_[item->Slot()] = std::move(child);
    index_.Insert(item->Name().c_str(), item);
  }
  const PackItem* Find(const char* name) const {
    PackItem* found = nullptr;
    return index_.Find(name, found) ? found : nullptr;
  }

 private:
  std::vector<std::unique_ptr<PackItem>> children_;
  NameHashTable<PackItem*, AsciiCaseNameCompare> index_;
};

namespace {

constexpr size_t kHeadSize = 35;
constexpr uint8_t kKindDirectory = 0;
constexpr uint8_t kKindFile = 1;
constexpr size_t kFileRecordSize = 20;

uint32_t Le32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

uint16_t Le16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The full path of an item below the root, "/" between the names.
std::string FullPath(const PackItem& item) {
  std::vector<const PackItem*> chain;
  // The root is left out because the walk stops at the item without a parent; the names come
  // deepest first and are joined in reverse.
  for (const PackItem* at = &item; at->Parent() != nullptr; at = at->Parent()) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->Name();
  }
  return path;
}

// A block of the engine allocator, freed when the scope ends.
struct EngineBlock {
  void* data = nullptr;
  uint32_t size = 0;
  ~EngineBlock() {
    if (data != nullptr) MemFree(data);
  }
};

}  // namespace

class IPACKFile;

// An open stored entry: reads go to the archive's source at the entry's offset.
class UncompressedFile final : public VFile {
 public:
  UncompressedFile(IPACKFile& archive, IFileSystem& fileSystem, int32_t handle,
                   const PackItemFile& item)
      : archive_(archive), fileSystem_(fileSystem), handle_(handle), item_(item) {}

  uint32_t Read(void* destination, uint32_t count) override {
    const uint32_t read = ReadAt(destination, position_, count);
    position_ += read;
    return read;
  }
  uint32_t ReadAt(void* destination, uint32_t offset, uint32_t count) override;
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return item_.Record().length; }
  bool Seek(int64_t offset, int origin) override {
    const int64_t target = origin == 1 ? int64_t{position_} + offset : offset;
    // With length 100 and position 90, a relative offset of 20 gives 110 and is cut to 100; a
    // target below zero becomes 0.
    position_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, GetSize()));
    return true;
  }
  void Close() override { delete this; }
  bool GetInfo(FindData& data) override;

 private:
  // Private, so the object must come from new and go through Close; the handle taken in OpenEntry
  // is given back here.
  ~UncompressedFile() { fileSystem_.ReleaseHandle(handle_); }

  IPACKFile& archive_;
  IFileSystem& fileSystem_;
  const int32_t handle_;
  const PackItemFile& item_;
  uint32_t position_ = 0;
};

class IPACKFile final : public PackFile {
 public:
  // The number at byte 24 and the year at byte 28 are little-endian: year bytes E8 07 make 0x07E8,
  // or 2024. The archive takes over the source and closes it in its destructor unless DetachSource
  // came first.
  IPACKFile(VFile* source, const unsigned char (&head)[kHeadSize])
      : source_(source), headerValue_(Le32(head + 24)) {
    time_.year = Le16(head + 28);
    time_.month = head[30];
    time_.day = head[31];
    time_.hour = head[32];
    time_.minute = head[33];
    time_.second = head[34];
  }
  ~IPACKFile() override {
    root_.reset();
    if (source_ != nullptr) source_->Close();
  }

  // Gives the source back to the caller of a failed read.
  void DetachSource() { source_ = nullptr; }

  // Reads the tree of the "FILE" chunk's data; false when it is malformed.
  bool ReadTree(const unsigned char* data, size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    // The tree starts as a single entry with no parent, which must be a directory. An unknown kind
    // there makes ReadEntries succeed without a root, hence the second test.
    return ReadEntries(1, nullptr, 0, 0) && root_ != nullptr;
  }

  int32_t FindEntry(const char* path, bool allowDirectory) const override {
    const PackItem* const item = Lookup(path);
    if (item == nullptr) return -1;
    if (item->IsFile())
      return static_cast<int32_t>(static_cast<const PackItemFile*>(item)->Index());
    // Directories have no index of their own; any value but -1 says "found".
    return allowDirectory ? INT32_MAX : -1;
  }

  bool Exists(const char* path) const override { return FindEntry(path, true) != -1; }

  const PackItem* FindFirst(const char* pattern, FindData& data) const override {
    const char* name = nullptr;
    const PackItemDirectory* const directory = WalkDirectories(pattern, name);
    // A path ending in '/' leaves an empty last component and matches nothing. The directory is
    // tested first because name stays null when the walk fails.
    if (directory == nullptr || *name == '\0') return nullptr;
    return MatchFrom(*directory, 0, name, data);
  }

  // The previous item is the whole search state: the search goes on at the slot after it. The
  // pattern is compared with bare names, so it must be the last component of the one given to
  // FindFirst, not the full path.
  const PackItem* FindNext(const PackItem* previous, const char* pattern,
                           FindData& data) const override {
    if (previous == nullptr || previous->Parent() == nullptr || pattern == nullptr) return nullptr;
    return MatchFrom(*previous->Parent(), previous->Slot() + 1, pattern, data);
  }

  int32_t GetEntryCount() const override { return static_cast<int32_t>(files_.size()); }

  // Indices follow the order in which the tree reader met the files, a directory's contents before
  // its next sibling.
  bool GetEntryInfo(int32_t index, FindData& data) const override {
    if (index < 0 || static_cast<size_t>(index) >= files_.size()) return false;
    const PackItemFile& item = *files_[static_cast<size_t>(index)];
    data = FindData{};
    data.name = FullPath(item);
    data.attributes = kFileAttributeReadOnly | kFileAttributeArchive;
    data.creationTime = time_;
    data.lastWriteTime = time_;
    data.size = item.Record().length;
    data.secondSize = item.Record().storedLength;
    return true;
  }

  uint32_t GetHeaderValue() const override { return headerValue_; }
  const unsigned char* GetReservedBlock() const override { return reserved_; }

  VFile* OpenEntry(IFileSystem& fileSystem, FileSystemDef* mount, int32_t index,
                   int mode) override {
    // Also turns away the INT32_MAX that FindEntry gives for a directory.
    if (index < 0 || static_cast<size_t>(index) >= files_.size()) return nullptr;
    const PackItemFile& item = *files_[static_cast<size_t>(index)];
    const FileRecord& record = item.Record();
    if (record.compressed != 0) return nullptr;
    // An entry running past the end of the file would read bytes that are
    // not its own.
    if (uint64_t{record.offset} + record.length > source_->GetSize()) return nullptr;
    const int32_t handle = fileSystem.CreateHandle(mount, FullPath(item), index);
    if (handle == -1) return nullptr;
    return new UncompressedFile(*this, fileSystem, handle, item);
  }

  uint32_t ReadSource(void* destination, uint32_t offset, uint32_t count) {
    std::lock_guard<std::mutex> lock(sourceLock_);
    return source_->ReadAt(destination, offset, count);
  }

  const DateTime& Time() const { return time_; }

 private:
  bool Take(void* destination, size_t count) {
    // at_ never passes size_, so the subtraction cannot wrap; on failure the position stays where
    // it was.
    if (size_ - at_ < count) return false;
    std::memcpy(destination, data_ + at_, count);
    at_ += count;
    return true;
  }

  // Reads count entries into the parent (the root when there is none).
  bool ReadEntries(uint32_t count, PackItemDirectory* parent, uint32_t depth, size_t pathLength) {
    for (uint32_t slot = 0; slot < count; ++slot) {
      unsigned char kindAndLength[2];
      if (!Take(kindAndLength, sizeof kindAndLength)) return false;
      std::string name(kindAndLength[1], '\0');
      if (!Take(name.data(), name.size())) return false;
      // The root's name is not part of any path.
      const size_t itemPath =
          parent == nullptr ? 0 : pathLength + (pathLength != 0 ? 1 : 0) + name.size();
      if (kindAndLength[0] == kKindFile) {
        unsigned char bytes[kFileRecordSize];
        if (!Take(bytes, sizeof bytes)) return false;
        // A file cannot be the root. For a name "bc" under a parent path of length 1 the path
        // length is 1 + 1 + 2 = 4, the slash included.
        if (parent == nullptr || itemPath > kPackMaxPathLength) return false;
        FileRecord record;
        record.offset = Le32(bytes);
        record.storedLength = Le32(bytes + 4);
        record.length = Le32(bytes + 8);
        record.kept32 = Le32(bytes + 12);
        record.kept16 = Le16(bytes + 16);
        record.kept8 = bytes[18];
        record.compressed = bytes[19];
        auto item = std::make_unique<PackItemFile>(std::move(name), parent, slot, record,
                                                   static_cast<uint32_t>(files_.size()));
        // The index given to the item is files_.size() before this push, so number and position
        // agree. The raw pointer stays valid because the tree owns the item until the archive
        // goes.
        files_.push_back(item.get());
        parent->Place(std::move(item));
      } else if (kindAndLength[0] == kKindDirectory) {
        unsigned char countBytes[4];
        if (!Take(countBytes, sizeof countBytes)) return false;
        const uint32_t children = Le32(countBytes);
        // Every child takes at least its kind and name length: a count the
        // chunk cannot hold is refused before anything is allocated for it.
        if (children > (size_ - at_) / 2) return false;
        // Checked before the recursion below, which goes one call deeper per directory level, so
        // the data cannot choose how deep the calls go.
        if (depth >= kPackMaxDepth || itemPath > kPackMaxPathLength) return false;
        auto directory =
            std::make_unique<PackItemDirectory>(std::move(name), parent, slot, children);
        PackItemDirectory* const created = directory.get();
        if (parent == nullptr) {
          root_ = std::move(directory);
        } else {
          parent->Place(std::move(directory));
        }
        if (!ReadEntries(children, created, depth + 1, itemPath)) return false;
      }
      // Other kinds keep their slot empty.
    }
    return true;
  }

  // The item the '/'-separated path names, or null.
  const PackItem* Lookup(const char* path) const {
    const char* name = nullptr;
    const PackItemDirectory* const directory = WalkDirectories(path, name);
    if (directory == nullptr || *name == '\0') return nullptr;
    return directory->Find(name);
  }

  // Walks every component but the last through directories; name receives
  // the last component.
  const PackItemDirectory* WalkDirectories(const char* path, const char*& name) const {
    if (path == nullptr || root_ == nullptr) return nullptr;
    const PackItemDirectory* directory = root_.get();
    const char* at = path;
    char component[256];
    // For "a/b/c.txt" the loop finds a, then b in it, and leaves name at "c.txt" inside the
    // caller's text. Each component is copied because Find needs a terminated string; a path
    // without a slash stays in the root.
    for (const char* slash = std::strchr(at, '/'); slash != nullptr; slash = std::strchr(at, '/')) {
      const size_t length = static_cast<size_t>(slash - at);
      // No stored name is longer than 255 characters.
      if (length >= sizeof component) return nullptr;
      std::memcpy(component, at, length);
      component[length] = '\0';
      const PackItem* const next = directory->Find(component);
      if (next == nullptr || !next->IsDirectory()) return nullptr;
      directory = static_cast<const PackItemDirectory*>(next);
      at = slash + 1;
    }
    name = at;
    return directory;
  }

  const PackItem* MatchFrom(const PackItemDirectory& directory, uint32_t from, const char* pattern,
                            FindData& data) const {
    const auto& children = directory.Children();
    for (size_t i = from; i < children.size(); ++i) {
      const PackItem* const child = children[i].get();
      // Empty slots are skipped. The data is written at a match, so a failed search leaves the
      // caller's data as it was.
      if (child == nullptr || !MatchWildcard(child->Name().c_str(), pattern)) continue;
      data = FindData{};
      data.name = child->Name();
      data.creationTime = time_;
      data.lastWriteTime = time_;
      if (child->IsFile()) {
        const FileRecord& record = static_cast<const PackItemFile*>(child)->Record();
        data.attributes =
            kFileAttributeReadOnly | (record.compressed != 0 ? kFileAttributePacked : 0);
        data.size = record.length;
        data.secondSize = record.storedLength;
      } else {
        data.attributes = kFileAttributeDirectory;
      }
      return child;
    }
    return nullptr;
  }

  VFile* source_;
  const uint32_t headerValue_;
  DateTime time_;
  unsigned char reserved_[20] = {};
  std::unique_ptr<PackItemDirectory> root_;
  std::vector<const PackItemFile*> files_;
  std::mutex sourceLock_;
  // The tree reader's view of the "FILE" chunk while loading.
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
};

uint32_t UncompressedFile::ReadAt(void* destination, uint32_t offset, uint32_t count) {
  const uint32_t length = item_.Record().length;
  // Tested before the subtraction, which would wrap otherwise. With length 100, offset 90 and
  // count 50 the read is cut to 10 bytes. The sum with the entry's offset fits 32 bits, since
  // OpenEntry checked the entry's end against the source size.
  if (offset >= length) return 0;
  const uint32_t wanted = std::min(count, length - offset);
  return archive_.ReadSource(destination, item_.Record().offset + offset, wanted);
}

bool UncompressedFile::GetInfo(FindData& data) {
  data = FindData{};
  data.name = FullPath(item_);
  data.creationTime = archive_.Time();
  data.lastWriteTime = archive_.Time();
  data.size = item_.Record().length;
  data.secondSize = item_.Record().storedLength;
  return true;
}

}  // namespace pak

std::unique_ptr<PackFile> OpenPackArchive(VFile* file) {
  if (file == nullptr) return nullptr;
  CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(file, true);
  stream.Seek(0);
  IFFInput iff;
  char formType[4] = {};
  if (!iff.Open(&stream, formType) || std::memcmp(formType, "PAC1", 4) != 0) return nullptr;
  unsigned char head[35] = {};
  while (true) {
    uint32_t id = 0;
    if (iff.BeginChunk(id) < 0) return nullptr;
    if (id == FourCC("HEAD")) {
      pak::EngineBlock block;
      if (iff.ReadChunkData(block.data, block.size) < sizeof head) return nullptr;
      std::memcpy(head, block.data, sizeof head);
      iff.EndChunk(false);
    } else if (id == FourCC("FILE")) {
      pak::EngineBlock block;
      const uint32_t read = iff.ReadChunkData(block.data, block.size);
      // The archive takes over the file here and its destructor would close it, so the failure
      // path below detaches it first. A FILE chunk met before HEAD gives an archive whose time and
      // header value are zero.
      auto archive = std::make_unique<pak::IPACKFile>(file, head);
      if (!archive->ReadTree(static_cast<const unsigned char*>(block.data), read)) {
        // The file stays the caller's.
        archive->DetachSource();
        return nullptr;
      }
      return archive;
    } else {
      // Chunks with other names are passed over until FILE is met or BeginChunk fails.
      iff.EndChunk(true);
    }
  }
}

}  // namespace zrn
