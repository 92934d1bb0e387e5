// Mounts arbitrary bytes as a PACK archive from memory, then lists every
// directory, looks up and opens every entry and reads it whole, in pieces
// and past its end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/file_system_posix.h"
#include "src/system/pack_file.h"

namespace system_pack_fuzz {

namespace {

// The archive's source: the fuzzer's bytes, closed (deleted) by the archive.
class MemoryFile final : public zrn::VFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  uint32_t Read(void* destination, uint32_t count) override {
    const uint32_t read = ReadAt(destination, position_, count);
    position_ += read;
    return read;
  }
  // Leaves the position alone. The offset is checked first because the subtraction below would
  // wrap for an offset past the end; Read relies on this too, since Seek may place the position
  // there.
  uint32_t ReadAt(void* destination, uint32_t offset, uint32_t count) override {
    if (offset >= bytes_.size()) return 0;
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(bytes_.size() - offset));
    std::memcpy(destination, bytes_.data() + offset, n);
    return n;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Seek(int64_t offset, int origin) override {
    // Computed in 64 bits, so a step back from 0 gives -1 and is refused with the position
    // unchanged. Origins other than 1 count from the start.
    const int64_t target = origin == 1 ? int64_t{position_} + offset : offset;
    if (target < 0 || target > UINT32_MAX) return false;
    position_ = static_cast<uint32_t>(target);
    return true;
  }
  void Close() override { delete this; }

 private:
  // Private, so the object can't live on the stack or be deleted from outside; Close is the way to
  // destroy it.
  ~MemoryFile() = default;
  std::vector<uint8_t> bytes_;
  uint32_t position_ = 0;
};

// Names may hold "/", so a walk by path can reach one directory by many
// paths: the budget keeps a listing linear in the input.
void ListDirectory(const zrn::PackFile& archive, const std::string& directory, int depth,
                   int& budget) {
  // The budget is shared by reference across the whole recursion and charged for each directory
  // entered and each item listed. Once it is below zero, every level still running returns at its
  // next check.
  if (depth > 70 || --budget < 0) return;
  const std::string pattern = directory.empty() ? "*" : directory + "/*";
  zrn::FindData data;
  for (const zrn::pak::PackItem* item = archive.FindFirst(pattern.c_str(), data); item != nullptr;
       item = archive.FindNext(item, "*", data)) {
    if (--budget < 0) return;
    const std::string path = directory.empty() ? data.name : directory + "/" + data.name;
    if ((data.attributes & zrn::kFileAttributeDirectory) != 0) {
      ListDirectory(archive, path, depth + 1, budget);
    } else {
      archive.Exists(path.c_str());
    }
  }
}

void ReadEntry(zrn::VFile& file) {
  char buffer[4096];
  const uint32_t size = file.GetSize();
  uint32_t total = 0;
  for (uint32_t read = file.Read(buffer, sizeof buffer); read != 0;
       read = file.Read(buffer, sizeof buffer)) {
    total += read;
  }
  // The pieces must add up to the announced size, with the end reported only by a read of zero
  // bytes.
  if (total != size || !file.IsEOF()) __builtin_trap();
  if (file.ReadAt(buffer, size, 1) != 0) __builtin_trap();
  // On an empty file this asks for a position before the start, and the next call for one ten
  // bytes past the end. Either may be refused or clamped, but the position must not exceed the
  // size.
  file.Seek(-1, 1);
  file.Seek(size + 10, 0);
  if (file.GetPos() > size) __builtin_trap();
  zrn::FindData info;
  file.GetInfo(info);
  char line[64];
  file.Seek(0, 0);
  file.GetLine(line, sizeof line);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(system_pack_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Created once and kept for the life of the process, so inputs share one file system.
  static zrn::IFileSystemPosix* const fileSystem = new zrn::IFileSystemPosix(false, 4);
  auto* const source = new MemoryFile(data, size);
  const std::unique_ptr<zrn::PackFile> archive = zrn::OpenPackArchive(source);
  if (!archive) {
    // When the open fails, the source still belongs to this function and must be closed here; on
    // success the archive closes it.
    source->Close();
    return 0;
  }
  archive->GetHeaderValue();
  int budget = 4096;
  ListDirectory(*archive, "", 0, budget);
  // Goes by index, so entries are reached even if the listing ran out of budget or no path leads
  // to them.
  for (int32_t i = 0; i < archive->GetEntryCount(); ++i) {
    zrn::FindData entry;
    if (!archive->GetEntryInfo(i, entry)) __builtin_trap();
    if (entry.name.size() > zrn::kPackMaxPathLength) __builtin_trap();
    archive->FindEntry(entry.name.c_str(), false);
    zrn::VFile* const file = archive->OpenEntry(*fileSystem, nullptr, i, zrn::kFileOpenRead);
    if (file == nullptr) continue;
    // No entry may claim more bytes than the whole input, which also bounds the reading done by
    // ReadEntry.
    if (file->GetSize() > size) __builtin_trap();
    ReadEntry(*file);
    file->Close();
  }
  return 0;
}

}  // namespace system_pack_fuzz
