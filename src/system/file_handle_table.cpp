/*
 * Counts the uses of open-file handles on top of the generation table: Create starts an entry at
 * one use, and the Release that reaches zero erases it.
 */
#include "src/system/file_handle_table.h"

#include <utility>

namespace zrn {

int32_t FileHandleTable::Create(FileSystemDef* mount, std::string path, int32_t entryIndex,
                                std::string diskPath) {
  Entry entry;
  entry.useCount = 1;
  entry.path = std::move(path);
  entry.entryIndex = entryIndex;
  entry.mount = mount;
  entry.diskPath = std::move(diskPath);
  return table_.Insert(std::move(entry));
}

int32_t FileHandleTable::AddRef(int32_t id) {
  Entry* const entry = table_.Find(id);
  return entry != nullptr ? ++entry->useCount : -1;
}

int32_t FileHandleTable::Release(int32_t id) {
  Entry* const entry = table_.Find(id);
  if (entry == nullptr) return -1;
  // A count of 2 drops to 1 and returns here; a count of 1 falls through to the erase.
  if (--entry->useCount > 0) return entry->useCount;
  // Erasing resets the entry, which drops its mount reference here.
  table_.Erase(id);
  return 0;
}

}  // namespace zrn
