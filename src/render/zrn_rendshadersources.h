#pragma once
// What a shader loading batch keeps of its source files: each file opened
// once per batch through the engine file system and found again by name,
// and, across batches, the date each source file had when it was read.
//
// Names are joined below the source folder only when they are safe paths.
// The dates give memory back when the allocator asks: all of it at level
// 100 or while empty, the slack beyond 256 bytes at level 0, any slack at
// other levels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory/flushable_object.h"

namespace zrn {

class FileSystem;
class VFile;

class ShaderSourceFiles {
 public:
  ShaderSourceFiles() = default;
  ~ShaderSourceFiles() { Reset(); }
  ShaderSourceFiles(const ShaderSourceFiles&) = delete;
  ShaderSourceFiles& operator=(const ShaderSourceFiles&) = delete;

  // The batch's open file of the name below the folder: opened on the first
  // request, the same handle after; null when the name is not safe or the
  // file does not open.
  VFile* Open(FileSystem& files, std::string_view folder, std::string_view name);
  // The open file of the name, or null.
  VFile* Find(std::string_view name) const;
  size_t OpenCount() const { return records_.size(); }
  // Files opened and requests answered in this batch.
  uint32_t Opened() const { return opened_; }
  uint32_t Requests() const { return requests_; }
  void ClearOpened() { opened_ = 0; }
  // Room of at least the size for reading a source, kept until the reset.
  std::vector<char>& Scratch(size_t size);

  // The end of a batch: every file closed, last first, every table slot
  // empty, the counters zero and the scratch room freed.
  void Reset();

 private:
  enum SlotState : uint8_t { kEmpty, kUsed, kDeleted };
  struct Slot {
    SlotState state = kEmpty;
    uint32_t record = 0;
  };
  struct Record {
    VFile* file;
    std::string name;
  };

  // The used slot of the name, or the first slot that is not used.
  size_t Probe(std::string_view name) const;
  void Grow();

  std::vector<Record> records_;
  std::vector<Slot> slots_;
  uint32_t opened_ = 0;
  uint32_t requests_ = 0;
  std::vector<char> scratch_;
};

class ShaderSourceDates final : public FlushableObject {
 public:
  ShaderSourceDates();
  ~ShaderSourceDates() override;

  // A name seen again takes the new date.
  void Set(std::string_view name, uint64_t date);
  std::optional<uint64_t> Find(std::string_view name) const;
  size_t Size() const { return entries_.size(); }
  size_t Capacity() const { return entries_.capacity(); }

  void Flush(int level) override;

 private:
  struct Entry {
    std::string name;
    uint64_t date;
  };
  // Sorted by name.
  std::vector<Entry> entries_;
};

}  // namespace zrn
