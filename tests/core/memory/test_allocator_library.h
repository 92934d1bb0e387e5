#pragma once
// The allocator test library (dll/vorn_test_allocator.so next to the test
// executable) bound into entry points of its own, and a table over them
// installed for the lifetime of a ScopedTestTable.

#include <cstdint>

#include "core/memory/allocator_entry_points.h"
#include "core/memory/mem_table.h"

namespace vorn::test {

class TestAllocatorLibrary {
 public:
  // Binds the library once per process.
  static TestAllocatorLibrary& Get();

  const MemoryEntryPoints& Entries() const { return entries_; }
  // The next count allocations fail; -1 makes every allocation fail.
  void FailNext(int count) const { failNext_(count); }
  uint64_t Allocations() const { return allocations_(); }

 private:
  TestAllocatorLibrary();

  MemoryEntryPoints entries_;
  void (*failNext_)(int) = nullptr;
  uint64_t (*allocations_)() = nullptr;
};

// Routes the global allocator through a table over the given entry points.
// Only entry points that serve C runtime heap blocks may be used this way
// while other blocks are live.
class ScopedTestTable {
 public:
  explicit ScopedTestTable(const MemoryEntryPoints& entries)
      : table_(&entries), previous_(InstallMemFunctions(&table_)) {}
  ~ScopedTestTable() { InstallMemFunctions(previous_); }
  ScopedTestTable(const ScopedTestTable&) = delete;
  ScopedTestTable& operator=(const ScopedTestTable&) = delete;

  MemTableFunctions& Table() { return table_; }

 private:
  MemTableFunctions table_;
  MemFunctions* previous_;
};

}  // namespace vorn::test
