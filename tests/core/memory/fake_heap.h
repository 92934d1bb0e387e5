#pragma once
// Entry points over a small arena whose block placement the test chooses:
// each block starts at a fresh multiple of 512 plus a chosen offset and has
// exactly the size asked for. Allocations and frees are recorded.

#include <cstddef>
#include <vector>

#include "core/memory/allocator_entry_points.h"

namespace vorn::test {

class FakeHeap {
 public:
  FakeHeap();
  ~FakeHeap();
  FakeHeap(const FakeHeap&) = delete;
  FakeHeap& operator=(const FakeHeap&) = delete;

  const MemoryEntryPoints& Entries() const { return entries_; }
  // Where the next blocks start past a multiple of 512 (a multiple of 16).
  void SetOffset(size_t offset);
  const std::vector<void*>& Allocated() const;
  const std::vector<void*>& Freed() const;

 private:
  MemoryEntryPoints entries_;
};

}  // namespace vorn::test
