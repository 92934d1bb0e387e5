#pragma once
// The table of open-file handles. A handle id holds the entry's index in its
// low 16 bits and the entry's generation in its high 16 bits; every lookup
// checks both, so an id kept after its file closed never reaches the file
// that now uses the entry. The caller serialises all calls (the file
// system's mount-and-handle lock).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "src/system/file_system_mount.h"

namespace zrn {

class FileHandleTable {
 public:
  static constexpr uint32_t kGrowth = 256;
  // The index has 16 bits.
  static constexpr uint32_t kMaxEntries = 65536;
  static constexpr int32_t kNoHandle = -1;

  struct Entry {
    int32_t useCount = 0;  // 0: free
    std::string path;
    uint16_t generation = 0;
    int32_t entryIndex = 0;  // inside a PACK archive, else 0
    Ref<FileSystemDef> mount;
    int32_t nextFree = -1;
  };

  FileHandleTable() { Grow(); }

  // A new handle with one use, or kNoHandle when all 65,536 entries are taken.
  int32_t Create(FileSystemDef* mount, std::string path, int32_t entryIndex);
  // The uses after the change; -1 for an id that names no live handle.
  int32_t AddRef(int32_t id);
  // At zero uses the entry is freed and its mount reference dropped, here.
  int32_t Release(int32_t id);
  // The live entry of the id, or null.
  const Entry* Find(int32_t id) const;

  size_t Capacity() const { return entries_.size(); }
  // Handles in use; walks the table, for checks at shutdown.
  size_t LiveCount() const;

  static uint32_t IndexOf(int32_t id) { return static_cast<uint32_t>(id) & 0xFFFF; }
  static uint16_t GenerationOf(int32_t id) {
    return static_cast<uint16_t>(static_cast<uint32_t>(id) >> 16);
  }

 private:
  bool Grow();
  Entry* Live(int32_t id);

  std::vector<Entry> entries_;
  int32_t firstFree_ = -1;
};

}  // namespace zrn
