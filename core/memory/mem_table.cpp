/*
 * Small blocks are served by a set of allocator entry points and whole pages by the default heap,
 * whose lock is held around each page call. Callers reach the installed table through one atomic
 * pointer, and a second atomic caches the program's entry points so that they can be called
 * without the table. A failed allocation is retried a bounded number of times, then sets the
 * out-of-memory flag and is reported with the memory figures.
 */
#include "core/memory/mem_table.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/allocator_entry_points.h"
#include "core/memory/default_heap.h"
#include "core/memory/heap_counters.h"
#include "core/memory/memory_report.h"
#include "core/memory/out_of_memory.h"
#include "platform/early_process.h"

namespace {

// The constexpr constructor makes this constant-initialized, so constructors of other static
// objects may already allocate through it.
MemTableFunctions gProgramTable;
std::atomic<MemFunctions*> gTable{&gProgramTable};

enum DebuggerState : int { kUnknown = -1, kAbsent = 0, kPresent = 1 };
std::atomic<int> gDebugger{kUnknown};

// Rounds down, so a request of 1536 bytes is logged as 1 KB; the signed result matches %lld in the
// callers' formats.
long long Kilobytes(uint64_t bytes) {
  return static_cast<long long>(bytes / 1024);
}

// Logs the two lines of a failed allocation that a debugger may want to stop on.
void LogDebuggingOpportunity(size_t size) {
  PrintMemoryStatus();
  LstF("Out of memory (requested %lld KB).\n", Kilobytes(size));
  ErrF("Memory allocation failed, debugging opportunity");
}

// When the process outlives the heap's users, says what was never freed.
struct ExitReport {
  ~ExitReport() {
    if (DefaultHeap() == nullptr) return;
    {
      // The inner scope lets go of the heap lock before TotalAllocated takes it again and the
      // result is logged.
      DefaultHeapLock lock;
      ProgramEntryPoints().flushCacheAll();
    }
    LstF("Memory should be free now.");
    LstF("  %lld B not deallocated", static_cast<long long>(gProgramTable.TotalAllocated()));
  }
} gExitReport;

}  // namespace

const MemoryEntryPoints& MemTableFunctions::Entries() const {
  return entries_ != nullptr ? *entries_ : ProgramEntryPoints();
}

// One attempt plus up to kOutOfMemoryRounds (8) retries, so nine at most; a handler that returns
// false ends the retries early. Null can be returned only if the report itself returns.
void* MemTableFunctions::Alloc(size_t size) {
  const MemoryEntryPoints& entries = Entries();
  void* block = entries.alloc(size);
  // Give the handler a chance to release memory before the process ends;
  // with a debugger watching, say so each time as well.
  for (int round = 0; block == nullptr && round < kOutOfMemoryRounds; ++round) {
    if (DebuggerAttached()) LogDebuggingOpportunity(size);
    if (!OutOfMemoryHandler(__FILE__, __LINE__, kOutOfMemoryGeneral, size)) break;
    block = entries.alloc(size);
  }
  if (block == nullptr) {
    DefaultHeapLock lock;
    ReportOutOfMemory(size);
    return nullptr;
  }
  // Counts the size the entry points report, not the size requested, because Free can only ask for
  // the former and both must cancel out.
  CountBytes(static_cast<int64_t>(entries.size(block)));
  return block;
}

void MemTableFunctions::Free(void* block) {
  if (block == nullptr) return;
  const MemoryEntryPoints& entries = Entries();
  // The size has to be read before the block is given back.
  CountBytes(-static_cast<int64_t>(entries.size(block)));
  entries.free(block);
}

uint64_t MemTableFunctions::BytesInUse() const {
  const int64_t bytes = this == &gProgramTable ? HeapCounterValue(HeapCounter::ProgramTableBytes)
                                               : bytes_.load(std::memory_order_relaxed);
  // A negative sum reads as 0 instead of wrapping to a huge unsigned value.
  return bytes > 0 ? static_cast<uint64_t>(bytes) : 0;
}

void MemTableFunctions::CountBytes(int64_t delta) {
  if (this == &gProgramTable) {
    AddHeapCounter(HeapCounter::ProgramTableBytes, delta);
  } else {
    bytes_.fetch_add(delta, std::memory_order_relaxed);
  }
}

// Bypasses the entry points and the byte counter, so these blocks must go back through
// FreeAligned. The alignment is raised to pointer size, which posix_memalign requires, and must be
// a power of two, or the result is null.
void* MemTableFunctions::AllocAligned(size_t size, size_t alignment) {
  void* block = nullptr;
  alignment = std::max(alignment, sizeof(void*));
  return posix_memalign(&block, alignment, size == 0 ? 1 : size) == 0 ? block : nullptr;
}

void MemTableFunctions::FreeAligned(void* block) {
  std::free(block);
}

size_t MemTableFunctions::SizeAligned(void* block, size_t) {
  return block == nullptr ? 0 : malloc_usable_size(block);
}

// When no new block can be had, the old one stays valid and still belongs to the caller.
void* MemTableFunctions::Realloc(void* block, size_t size) {
  if (block == nullptr) return Alloc(size);
  if (ResizeInPlace(block, size) == block) return block;
  void* const moved = Alloc(size);
  if (moved == nullptr) return nullptr;
  // Copies the smaller of both sizes: 64 bytes when a 64-byte block grows to 100, 20 when it
  // shrinks to 20.
  std::memcpy(moved, block, std::min(size, Size(block)));
  Free(block);
  return moved;
}

// A 64-byte block stays for sizes 33 to 64; at 32 or less it would waste half or more, so the
// answer is null. Size 0 also gives null.
void* MemTableFunctions::ResizeInPlace(void* block, size_t size) {
  const size_t usable = Size(block);
  return usable >= size && usable / 2 < size ? block : nullptr;
}

// Without a debugger the first failure is reported at once. With one, rounds 0 to 7 log and try
// again, and round 8 reports. The lock is dropped before each log, so other threads can free pages
// between attempts.
void* MemTableFunctions::AllocPages(size_t size, size_t alignment) {
  for (int round = 0;; ++round) {
    {
      DefaultHeapLock lock;
      if (lock.Heap() == nullptr) return nullptr;
      if (void* pages = lock.Heap()->AllocPages(size, alignment)) return pages;
      if (!DebuggerAttached() || round >= kOutOfMemoryRounds) {
        ReportPagesOutOfMemory(size);
        return nullptr;
      }
    }
    LogDebuggingOpportunity(size);
  }
}

void MemTableFunctions::FreePages(void* address, size_t size) {
  DefaultHeapLock lock;
  if (lock.Heap() != nullptr) lock.Heap()->FreePages(address, size);
}

size_t MemTableFunctions::PageSize() {
  DefaultPageHeap* const heap = DefaultHeap();
  return heap == nullptr ? 0 : heap->PageSize();
}

size_t MemTableFunctions::Size(void* block) {
  return block == nullptr ? 0 : Entries().size(block);
}

// Adds the heap's pages in use to this table's own block counter; without a heap the result is 0
// even if blocks were counted.
uint64_t MemTableFunctions::TotalAllocated() {
  DefaultHeapLock lock;
  return lock.Heap() == nullptr ? 0 : lock.Heap()->BytesInUse() + BytesInUse();
}

uint64_t MemTableFunctions::TotalCommitted() {
  DefaultHeapLock lock;
  return lock.Heap() == nullptr ? 0 : Entries().totalCommitted() + lock.Heap()->BytesCommitted();
}

bool MemTableFunctions::HasHeap() {
  return DefaultHeap() != nullptr;
}

int MemTableFunctions::HeapRefCount() {
  DefaultHeapLock lock;
  return lock.Heap() == nullptr ? 0 : lock.Heap()->RefCount();
}

bool MemTableFunctions::OutOfMemoryReported() {
  return outOfMemoryReported_.load();
}

void MemTableFunctions::FlushCaches() {
  DefaultHeapLock lock;
  Entries().flushCacheAll();
}

// Does nothing without a heap. Each call must be paired with Unlock.
void MemTableFunctions::Lock() {
  if (DefaultPageHeap* heap = DefaultHeap()) heap->Lock();
}

void MemTableFunctions::Unlock() {
  if (DefaultPageHeap* heap = DefaultHeap()) heap->Unlock();
}

void MemTableFunctions::ReportOutOfMemory(size_t size) {
  // Set before anything is printed, so code running during the report already sees the flag.
  outOfMemoryReported_ = true;
  PrintMemoryStatus();
  CheckSwapFile();
  const DefaultPageHeap* const heap = DefaultHeap();
  ErrorMessageF("Out of memory (requested %lld KB).\n  footprint %llu KB.\n  pages %lld KB.\n",
                Kilobytes(size), static_cast<unsigned long long>(Entries().totalCommitted() / 1024),
                Kilobytes(heap == nullptr ? 0 : heap->BytesReserved()));
}

// AllocPages calls this with the lock held and a heap found, hence no null test here, unlike in
// ReportOutOfMemory.
void MemTableFunctions::ReportPagesOutOfMemory(size_t size) {
  outOfMemoryReported_ = true;
  PrintMemoryStatus();
  CheckSwapFile();
  const DefaultPageHeap* const heap = DefaultHeap();
  const uint64_t reserved = heap->BytesReserved();
  const uint64_t used = heap->BytesInUse();
  ErrorMessageF(
      "Out of memory (pages) (requested %lld KB).\nReserved: %lld KB.\nTotal free %lld KB\n",
      Kilobytes(size), Kilobytes(reserved), Kilobytes(reserved > used ? reserved - used : 0));
}

MemFunctions& TheMemFunctions() {
  return *gTable.load(std::memory_order_acquire);
}

MemTableFunctions& ProgramMemTable() {
  return gProgramTable;
}

namespace mem_table_detail {

std::atomic<const MemoryEntryPoints*> gDirectEntryPoints{nullptr};

// Slow path of ProgramTableEntryPoints: null while another table is installed, otherwise it stores
// the entry points for later callers.
const MemoryEntryPoints* ChooseDirectEntryPoints() {
  if (gTable.load(std::memory_order_acquire) != &gProgramTable) return nullptr;
  const MemoryEntryPoints* const entries = &ProgramEntryPoints();
  gDirectEntryPoints.store(entries, std::memory_order_release);
  // A table installed meanwhile wins.
  if (gTable.load(std::memory_order_acquire) != &gProgramTable)
    gDirectEntryPoints.store(nullptr, std::memory_order_release);
  return entries;
}

}  // namespace mem_table_detail

// The cached entry points are dropped even when the program's table is restored; the next
// ProgramTableEntryPoints call chooses them again.
MemFunctions* InstallMemFunctions(MemFunctions* table) {
  MemFunctions* const previous = gTable.exchange(table != nullptr ? table : &gProgramTable);
  mem_table_detail::gDirectEntryPoints.store(nullptr, std::memory_order_release);
  return previous;
}

void MarkOutOfMemoryReported() {
  gProgramTable.MarkOutOfMemoryReported();
}

uint64_t ProgramTableBytes() {
  return gProgramTable.BytesInUse();
}

// Unlike FlushCaches, this ignores the installed table's entry points and does nothing without a
// heap.
void FlushAllocatorCaches() {
  DefaultHeapLock lock;
  if (lock.Heap() != nullptr) ProgramEntryPoints().flushCacheAll();
}

// Threads that race on the first call may each query the platform.
bool DebuggerAttached() {
  int state = gDebugger.load(std::memory_order_relaxed);
  if (state == kUnknown) {
    state = platform::TracerAttached() ? kPresent : kAbsent;
    gDebugger.store(state, std::memory_order_relaxed);
  }
  return state == kPresent;
}

void SetDebuggerAttached(bool attached) {
  gDebugger = attached ? kPresent : kAbsent;
}
