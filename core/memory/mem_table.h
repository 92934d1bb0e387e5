#pragma once
// The memory-function table through which the older engine's containers,
// caches and heaps allocate. Its allocation never returns null to a caller
// that goes on: when memory is exhausted it runs the out-of-memory handler a
// bounded number of times and then ends the process with a report.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct MemoryEntryPoints;

class MemFunctions {
 public:
  virtual void* Alloc(size_t size) = 0;
  virtual void Free(void* block) = 0;
  virtual void* AllocAligned(size_t size, size_t alignment) = 0;
  virtual void FreeAligned(void* block) = 0;
  virtual size_t SizeAligned(void* block, size_t alignment) = 0;
  virtual void* Realloc(void* block, size_t size) = 0;
  // The block itself when it can hold the size without wasting more than
  // half of it; null otherwise.
  virtual void* ResizeInPlace(void* block, size_t size) = 0;
  virtual void* AllocPages(size_t size, size_t alignment) = 0;
  virtual void FreePages(void* address, size_t size) = 0;
  virtual size_t PageSize() = 0;
  virtual size_t Size(void* block) = 0;
  virtual uint64_t TotalAllocated() = 0;
  virtual uint64_t TotalCommitted() = 0;
  virtual bool HasHeap() = 0;
  virtual int HeapRefCount() = 0;
  virtual bool OutOfMemoryReported() = 0;
  virtual void FlushCaches() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~MemFunctions() = default;
};

class MemTableFunctions final : public MemFunctions {
 public:
  // Allocation rounds (out-of-memory handler, then a new attempt) before a
  // failed allocation is reported fatally.
  static constexpr int kOutOfMemoryRounds = 8;

  // Without entry points the table uses the program's, chosen on first use.
  constexpr explicit MemTableFunctions(const MemoryEntryPoints* entries = nullptr)
      : entries_(entries) {}

  void* Alloc(size_t size) override;
  void Free(void* block) override;
  void* AllocAligned(size_t size, size_t alignment) override;
  void FreeAligned(void* block) override;
  size_t SizeAligned(void* block, size_t alignment) override;
  void* Realloc(void* block, size_t size) override;
  void* ResizeInPlace(void* block, size_t size) override;
  void* AllocPages(size_t size, size_t alignment) override;
  void FreePages(void* address, size_t size) override;
  size_t PageSize() override;
  size_t Size(void* block) override;
  uint64_t TotalAllocated() override;
  uint64_t TotalCommitted() override;
  bool HasHeap() override;
  int HeapRefCount() override;
  bool OutOfMemoryReported() override;
  void FlushCaches() override;
  void Lock() override;
  void Unlock() override;

  // The sum of the sizes of the blocks handed out and not yet freed.
  uint64_t BytesInUse() const;
  // Sets the out-of-memory flag; it is never cleared.
  void MarkOutOfMemoryReported() { outOfMemoryReported_ = true; }

 private:
  const MemoryEntryPoints& Entries() const;
  void ReportOutOfMemory(size_t size);
  void ReportPagesOutOfMemory(size_t size);

  void CountBytes(int64_t delta);

  const MemoryEntryPoints* entries_;
  // Other tables than the program's count here; the program's table counts
  // in the per-thread heap counters, as its blocks come and go on every thread.
  std::atomic<int64_t> bytes_{0};
  std::atomic<bool> outOfMemoryReported_{false};
};

// The program's table; never null.
MemFunctions& TheMemFunctions();
// The table the program starts with, whatever is installed.
MemTableFunctions& ProgramMemTable();
namespace mem_table_detail {
// The program's chosen entry points while its own table is installed; null
// until first asked for and after another table is installed.
extern std::atomic<const MemoryEntryPoints*> gDirectEntryPoints;
const MemoryEntryPoints* ChooseDirectEntryPoints();
}  // namespace mem_table_detail

// The program's entry points while its own table is the installed one, so
// that a caller may use them directly; null while another table is installed.
inline const MemoryEntryPoints* ProgramTableEntryPoints() {
  if (const MemoryEntryPoints* const entries =
          mem_table_detail::gDirectEntryPoints.load(std::memory_order_acquire)) [[likely]]
    return entries;
  return mem_table_detail::ChooseDirectEntryPoints();
}
// Installs another table (null restores the program's) and returns the one
// installed before. Meant for start-up and tests: blocks must be freed
// through the table that allocated them.
MemFunctions* InstallMemFunctions(MemFunctions* table);

// Sets the program table's out-of-memory flag ahead of a fatal memory report
// made elsewhere (the page heap's).
void MarkOutOfMemoryReported();

// The byte counter of the program's own table.
uint64_t ProgramTableBytes();

// Gives the allocator library's caches back while the default heap exists.
void FlushAllocatorCaches();

// Whether a debugger watches the process: out-of-memory reports then log and
// retry a few more times before they end it. Read from the process once
// unless set.
bool DebuggerAttached();
void SetDebuggerAttached(bool attached);
