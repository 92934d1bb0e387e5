#include "core/memory/memory_store.h"

#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/mem_table.h"
#include "core/profiler/profiler.h"
#include "platform/virtual_memory.h"

MemoryStore::~MemoryStore() {
  if (base_ != nullptr) platform::ReleaseAddressSpace(base_, reservedSize_);
  TheMemFunctions().Free(useCounts_);
  TheMemFunctions().Free(committed_);
  TheMemFunctions().Free(freeIndices_);
}

bool MemoryStore::Init(size_t size) {
  platform::ScopedLock lock(section_);
  if (base_ != nullptr) return false;
  const size_t pages = size / kPageSize;
  if (pages == 0 || pages > static_cast<size_t>(INT32_MAX)) return false;
  void* const base = platform::ReserveAddressSpace(pages * kPageSize);
  if (base == nullptr) return false;
  base_ = static_cast<char*>(base);
  reservedSize_ = pages * kPageSize;
  pageCount_ = static_cast<int>(pages);
  useCounts_ = static_cast<uint8_t*>(TheMemFunctions().Alloc(pages));
  committed_ = static_cast<uint8_t*>(TheMemFunctions().Alloc(pages));
  freeIndices_ = static_cast<int*>(TheMemFunctions().Alloc(pages * sizeof(int)));
  if (useCounts_ != nullptr) std::memset(useCounts_, 0, pages);
  if (committed_ != nullptr) std::memset(committed_, 0, pages);
  freeCount_ = 0;
  highWater_ = 0;
  pagesInUse_ = 0;
  keptFree_ = 0;
  return useCounts_ != nullptr && committed_ != nullptr && freeIndices_ != nullptr;
}

void MemoryStore::GiveBack(int index) {
  if (index == highWater_ - 1) {
    --highWater_;
  } else {
    freeIndices_[freeCount_++] = index;
  }
}

int MemoryStore::Alloc() {
  ProfilerScope scope("msVAC", "MemoryStore::Alloc");
  platform::ScopedLock lock(section_);
  if (useCounts_ == nullptr || committed_ == nullptr || freeIndices_ == nullptr) return -1;
  int index = -1;
  if (freeCount_ > 0) {
    index = freeIndices_[--freeCount_];
  } else if (highWater_ < pageCount_) {
    index = highWater_++;
  } else {
    return -1;
  }
  if (useCounts_[index] == 0) {
    if (committed_[index] != 0) {
      --keptFree_;
    } else if (platform::CommitPages(Address(index), kPageSize)) {
      committed_[index] = 1;
    } else {
      GiveBack(index);
      return -1;
    }
  }
  // A page handed out again while still referenced is counted once.
  if (useCounts_[index] == 0) ++pagesInUse_;
  ++useCounts_[index];
  return index;
}

void MemoryStore::Free(int index) {
  ProfilerScope scope("msVFC", "MemoryStore::Free");
  platform::ScopedLock lock(section_);
  if (index < 0 || index >= highWater_ || useCounts_[index] == 0) {
    ErrF("MemoryStore: page %d is not in use", index);
    return;
  }
  if (--useCounts_[index] != 0) return;
  if (keptFree_ < kKeptFreePages) {
    ++keptFree_;
  } else {
    platform::DecommitPages(Address(index), kPageSize);
    committed_[index] = 0;
  }
  GiveBack(index);
  --pagesInUse_;
}

void MemoryStore::ReleaseFreePages() {
  platform::ScopedLock lock(section_);
  if (keptFree_ == 0) return;
  // Free pages lie on the free stack or at and above the high-water index.
  const auto release = [this](int index) {
    if (useCounts_[index] != 0 || committed_[index] == 0) return;
    platform::DecommitPages(Address(index), kPageSize);
    committed_[index] = 0;
    --keptFree_;
  };
  for (int i = 0; i < freeCount_; ++i) release(freeIndices_[i]);
  for (int index = highWater_; index < pageCount_ && keptFree_ > 0; ++index) release(index);
}

void MemoryStore::AddRef(int index) {
  platform::ScopedLock lock(section_);
  if (index < 0 || index >= highWater_ || useCounts_[index] == 0) {
    ErrF("MemoryStore: page %d is not in use", index);
    return;
  }
  if (useCounts_[index] == UINT8_MAX) {
    ErrF("MemoryStore: page %d has too many references", index);
    return;
  }
  ++useCounts_[index];
}
