#include "src/system/file_handle_table.h"

#include <utility>

namespace zrn {

bool FileHandleTable::Grow() {
  const size_t first = entries_.size();
  if (first >= kMaxEntries) return false;
  entries_.resize(first + kGrowth);
  // The new entries are chained in index order in front of the list.
  for (size_t i = first; i < entries_.size(); ++i) {
    entries_[i].nextFree = i + 1 < entries_.size() ? static_cast<int32_t>(i + 1) : firstFree_;
  }
  firstFree_ = static_cast<int32_t>(first);
  return true;
}

int32_t FileHandleTable::Create(FileSystemDef* mount, std::string path, int32_t entryIndex) {
  if (firstFree_ < 0 && !Grow()) return kNoHandle;
  const uint32_t index = static_cast<uint32_t>(firstFree_);
  Entry& entry = entries_[index];
  firstFree_ = entry.nextFree;
  entry.nextFree = -1;
  entry.useCount = 1;
  ++entry.generation;
  // The last entry at the last generation would spell -1, the id of no handle.
  if (index == 0xFFFF && entry.generation == 0xFFFF) ++entry.generation;
  entry.path = std::move(path);
  entry.entryIndex = entryIndex;
  entry.mount = mount;
  return static_cast<int32_t>((uint32_t{entry.generation} << 16) | index);
}

FileHandleTable::Entry* FileHandleTable::Live(int32_t id) {
  if (id == kNoHandle) return nullptr;
  const uint32_t index = IndexOf(id);
  if (index >= entries_.size()) return nullptr;
  Entry& entry = entries_[index];
  if (entry.useCount <= 0 || entry.generation != GenerationOf(id)) return nullptr;
  return &entry;
}

const FileHandleTable::Entry* FileHandleTable::Find(int32_t id) const {
  return const_cast<FileHandleTable*>(this)->Live(id);
}

int32_t FileHandleTable::AddRef(int32_t id) {
  Entry* const entry = Live(id);
  return entry != nullptr ? ++entry->useCount : -1;
}

size_t FileHandleTable::LiveCount() const {
  size_t live = 0;
  for (const Entry& entry : entries_) live += entry.useCount > 0 ? 1 : 0;
  return live;
}

int32_t FileHandleTable::Release(int32_t id) {
  Entry* const entry = Live(id);
  if (entry == nullptr) return -1;
  if (--entry->useCount > 0) return entry->useCount;
  entry->path.clear();
  entry->path.shrink_to_fit();
  entry->entryIndex = 0;
  entry->mount.Free();
  entry->nextFree = firstFree_;
  firstFree_ = static_cast<int32_t>(IndexOf(id));
  return 0;
}

}  // namespace zrn
