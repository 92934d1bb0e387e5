/*
 * Hands out list blocks whose address lies just past a hidden owner word. The other calls step
 * back to that word to pick the heap or the arena path, so it must be set before a block leaves
 * here and never overwritten by elements.
 */
#include "config/param_list_storage.h"

#include "config/param_arena.h"
#include "config/param_entry.h"
#include "core/memory/global_allocator.h"

namespace {

constexpr size_t kHeader = sizeof(void*);

ParamArena*& Owner(void* block) {
  return *reinterpret_cast<ParamArena**>(static_cast<char*>(block) - kHeader);
}

ParamArena* Owner(const void* block) {
  return *reinterpret_cast<ParamArena* const*>(static_cast<const char*>(block) - kHeader);
}

// Also refuses a block that is too roomy: 100 usable bytes serve 51 to 100 wanted, but not 50.
bool FitsBetweenHalfAndAll(size_t usable, size_t wanted) {
  return usable >= wanted && usable / 2 < wanted;
}

}  // namespace

void* ParamListStorage::Alloc(int& count, size_t elementSize) {
  void* const base = MemAlloc(kHeader + static_cast<size_t>(count) * elementSize);
  if (base == nullptr) return nullptr;
  void* const block = static_cast<char*>(base) + kHeader;
  Owner(block) = nullptr;
  return block;
}

void ParamListStorage::Free(void* block, int, size_t) {
  // No memory is returned for a single arena block; the arena is only told that one item has gone.
  if (ParamArena* const arena = Owner(block)) {
    arena->ItemGone();
  } else {
    MemFree(static_cast<char*>(block) - kHeader);
  }
}

bool ParamListStorage::ResizeInPlace(void* block, int, int count, size_t elementSize) {
  if (Owner(block) != nullptr) return false;
  // The heap's size includes the owner word, so it is taken off before comparing with the
  // elements' bytes.
  const size_t usable = MemBlockSize(static_cast<char*>(block) - kHeader) - kHeader;
  return FitsBetweenHalfAndAll(usable, static_cast<size_t>(count) * elementSize);
}

void* ParamListStorage::AllocInArena(ParamArena& arena, int capacity, size_t elementSize) {
  void* const block = arena.NewList(kHeader, static_cast<size_t>(capacity) * elementSize);
  if (block != nullptr) Owner(block) = &arena;
  return block;
}

bool ParamListStorage::InArena(const void* block) {
  return Owner(block) != nullptr;
}

size_t ParamListStorage::BlockBytes(const void* block, int capacity, size_t elementSize) {
  if (block == nullptr) return 0;
  const size_t bytes = kHeader + static_cast<size_t>(capacity) * elementSize;
  return Owner(block) != nullptr ? ParamArena::NodeBytes(bytes) : ParamHeapBlockBytes(bytes);
}
