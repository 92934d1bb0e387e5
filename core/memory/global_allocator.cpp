#include "core/memory/global_allocator.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/allocator_entry_points.h"
#include "core/memory/heap_counters.h"
#include "core/memory/mem_table.h"
#include "core/memory/out_of_memory.h"
#include "core/memory/thread_block_cache.h"
#include "platform/memory_status.h"

namespace {

constexpr size_t kMinAlignment = 16;
// The aligned block stores its distance from the underlying block in the
// byte before it, in units of this many bytes.
constexpr size_t kShiftUnit = 4;

std::atomic<bool> gValidateHeap{false};

void ValidateIfAsked() {
  if (gValidateHeap.load(std::memory_order_relaxed)) platform::ValidateProcessHeap();
}

int64_t Signed(size_t bytes) {
  return static_cast<int64_t>(bytes);
}

// Retries a failed allocation while the out-of-memory handler asks for it.
// The table already ran the handler before it reported fatally, so this only
// matters when that report returned; it stays bounded all the same.
template <typename Attempt>
void* RetryWhileHandled(size_t size, Attempt attempt) {
  void* block = attempt();
  for (int round = 0; block == nullptr && round < MemTableFunctions::kOutOfMemoryRounds; ++round) {
    if (!OutOfMemoryHandler(__FILE__, __LINE__, kOutOfMemoryGeneral, size)) break;
    block = attempt();
  }
  return block;
}

bool AlignmentAccepted(size_t& alignment) {
  alignment = std::max(alignment, kMinAlignment);
  if ((alignment & (alignment - 1)) == 0 && alignment <= kMaxMemAlignment) return true;
  ErrF("Memory alignment %zu refused: it must be a power of two of at most %zu", alignment,
       kMaxMemAlignment);
  return false;
}

size_t StoredShift(const void* aligned) {
  return static_cast<const unsigned char*>(aligned)[-1] * kShiftUnit;
}

// The first multiple of the alignment that leaves at least one byte in front.
char* AlignedAddress(char* base, size_t alignment) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(base) + 1;
  const uintptr_t aligned = (address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  return base + (aligned - reinterpret_cast<uintptr_t>(base));
}

void StoreShift(char* aligned, size_t shift) {
  reinterpret_cast<unsigned char*>(aligned)[-1] = static_cast<unsigned char>(shift / kShiftUnit);
}

// Without an allocator library the entry points are the C runtime's own
// functions, called here directly rather than through the table's pointers.
void* EntryAlloc(const MemoryEntryPoints& entries, size_t size) {
  return entries.loaded ? entries.alloc(size) : std::malloc(size == 0 ? 1 : size);
}

size_t EntrySize(const MemoryEntryPoints& entries, void* block) {
  return entries.loaded ? entries.size(block) : malloc_usable_size(block);
}

void EntryFree(const MemoryEntryPoints& entries, void* block) {
  if (entries.loaded) {
    entries.free(block);
  } else {
    std::free(block);
  }
}

}  // namespace

// The program's own table is served without virtual calls, and its block
// size is read once for both counters; a failed attempt gives the thread's
// cached blocks back and takes the general path with its out-of-memory
// rounds (and the runtime heap's low-memory handler). No lock is taken: the
// entry points are thread-safe, and the block cache and the counters are
// per thread.
void* MemAlloc(size_t size) {
  ValidateIfAsked();
  if (const MemoryEntryPoints* const entries = ProgramTableEntryPoints()) [[likely]] {
    size_t cachedUsable = 0;
    if (void* const cached = TakeCachedBlock(size, cachedUsable)) {
      AddHeapCounters(Signed(cachedUsable), Signed(cachedUsable), 1);
      return cached;
    }
    if (void* const block = EntryAlloc(*entries, size)) [[likely]] {
      const int64_t usable = Signed(EntrySize(*entries, block));
      AddHeapCounters(usable, usable, 1);
      return block;
    }
    ReleaseThreadBlockCache();
  }
  MemFunctions* const table = &TheMemFunctions();
  void* const block = RetryWhileHandled(size, [&] { return table->Alloc(size); });
  if (block != nullptr) AddHeapCounters(0, Signed(table->Size(block)), 1);
  return block;
}

void MemFree(void* block) {
  if (block == nullptr) return;
  ValidateIfAsked();
  if (const MemoryEntryPoints* const entries = ProgramTableEntryPoints()) [[likely]] {
    const size_t usable = EntrySize(*entries, block);
    AddHeapCounters(-Signed(usable), -Signed(usable), -1);
    if (!KeepFreedBlock(block, usable)) EntryFree(*entries, block);
    return;
  }
  MemFunctions* const table = &TheMemFunctions();
  AddHeapCounters(0, -Signed(table->Size(block)), -1);
  table->Free(block);
}

void* MemRealloc(void* block, size_t size) {
  if (block == nullptr) return MemAlloc(size);
  ValidateIfAsked();
  // A block of the C runtime heap that must grow anyway: a small one moves
  // through the thread's block cache (MemAlloc has already been through the
  // out-of-memory rounds when it fails), a large one is grown by the heap
  // itself, which extends it where it lies when the memory after it is free
  // instead of copying it; should that fail, the general path below tries
  // again with its out-of-memory rounds.
  if (const MemoryEntryPoints* const entries = ProgramTableEntryPoints();
      entries != nullptr && !entries->loaded) [[likely]] {
    const size_t oldUsable = malloc_usable_size(block);
    if (size > oldUsable && oldUsable <= thread_block_cache_detail::kLargestUsable) {
      void* const moved = MemAlloc(size);
      if (moved != nullptr) [[likely]] {
        std::memcpy(moved, block, oldUsable);
        MemFree(block);
      }
      return moved;
    }
    if (size > oldUsable) {
      if (void* const grown = std::realloc(block, size)) [[likely]] {
        const int64_t delta = Signed(malloc_usable_size(grown)) - Signed(oldUsable);
        AddHeapCounters(delta, delta, 0);
        return grown;
      }
    }
  }
  MemFunctions* const table = &TheMemFunctions();
  const int64_t oldSize = Signed(table->Size(block));
  void* const moved = RetryWhileHandled(size, [&] { return table->Realloc(block, size); });
  // A failed reallocation leaves the old block (and its count) in place.
  if (moved != nullptr)
    AddHeapCounter(HeapCounter::AllocatedBytes, Signed(table->Size(moved)) - oldSize);
  return moved;
}

size_t MemBlockSize(void* block) {
  if (block == nullptr) return 0;
  return TheMemFunctions().Size(block);
}

void* MemAllocAligned(size_t size, size_t alignment) {
  if (!AlignmentAccepted(alignment) || size > SIZE_MAX - alignment) return nullptr;
  char* const base = static_cast<char*>(MemAlloc(size + alignment));
  if (base == nullptr) return nullptr;
  char* const aligned = AlignedAddress(base, alignment);
  StoreShift(aligned, static_cast<size_t>(aligned - base));
  return aligned;
}

void MemFreeAligned(void* block) {
  if (block == nullptr) return;
  MemFree(static_cast<char*>(block) - StoredShift(block));
}

void* MemReallocAligned(void* block, size_t size, size_t alignment) {
  if (block == nullptr) return MemAllocAligned(size, alignment);
  if (!AlignmentAccepted(alignment) || size > SIZE_MAX - alignment) return nullptr;
  const size_t oldShift = StoredShift(block);
  char* const oldBase = static_cast<char*>(block) - oldShift;
  const size_t oldPayload = MemBlockSize(oldBase) - oldShift;

  char* const base = static_cast<char*>(MemRealloc(oldBase, size + alignment));
  if (base == nullptr) return nullptr;
  char* const aligned = AlignedAddress(base, alignment);
  const size_t shift = static_cast<size_t>(aligned - base);
  if (shift != oldShift) {
    // The contents sit where the old shift put them; move them to the new
    // aligned address before the shift byte is written.
    size_t length = std::min(size, oldPayload);
    length = oldShift < size + alignment ? std::min(length, size + alignment - oldShift) : 0;
    std::memmove(aligned, base + oldShift, length);
  }
  StoreShift(aligned, shift);
  return aligned;
}

int64_t MemAllocatedBytes() {
  return HeapCounterValue(HeapCounter::AllocatedBytes);
}

int64_t MemAllocatedBlocks() {
  return HeapCounterValue(HeapCounter::AllocatedBlocks);
}

void SetHeapValidation(bool on) {
  gValidateHeap = on;
  if (on) platform::ValidateProcessHeap();
}

bool HeapValidation() {
  return gValidateHeap.load();
}
