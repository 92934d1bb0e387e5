#pragma once
// The table of open-file handles: counted entries in a generation handle
// table, so an id kept after its file closed never reaches the file that
// now uses the entry. The caller serialises all calls (the file system's
// mount-and-handle lock).

#include <cstdint>
#include <string>

#include "core/ref_count.h"
#include "src/system/file_system_mount.h"
#include "src/system/handle_table.h"

namespace zrn {

class FileHandleTable {
 public:
  struct Entry {
    int32_t useCount = 0;
    std::string path;
    int32_t entryIndex = 0;  // inside a PACK archive, else 0
    Ref<FileSystemDef> mount;
    // The disk file a directory mount's file was opened from: reopening by
    // the handle opens it again without looking the name up once more.
    std::string diskPath;
  };
  using Table = GenerationHandleTable<Entry>;
  static constexpr uint32_t kGrowth = Table::kGrowth;
  static constexpr uint32_t kMaxEntries = Table::kMaxEntries;
  static constexpr int32_t kNoHandle = Table::kNoHandle;

  // A new handle with one use, or kNoHandle when all 65,536 entries are taken.
  int32_t Create(FileSystemDef* mount, std::string path, int32_t entryIndex,
                 std::string diskPath = {});
  // The uses after the change; -1 for an id that names no live handle.
  int32_t AddRef(int32_t id);
  // At zero uses the entry is freed and its mount reference dropped, here.
  int32_t Release(int32_t id);
  // The live entry of the id, or null.
  const Entry* Find(int32_t id) const { return table_.Find(id); }

  size_t Capacity() const { return table_.Capacity(); }
  // Handles in use; walks the table, for checks at shutdown.
  size_t LiveCount() const { return table_.LiveCount(); }

  static uint32_t IndexOf(int32_t id) { return Table::IndexOf(id); }
  static uint16_t GenerationOf(int32_t id) { return Table::GenerationOf(id); }

 private:
  Table table_;
};

}  // namespace zrn
